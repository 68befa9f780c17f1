#pragma once

#include "whisper/Decoder.h"
#include "whisper/DecodingOptions.h"
#include "whisper/Encoder.h"
#include "whisper/LogMel.h"
#include "whisper/Result.h"
#include "whisper/SegmentSplitter.h"
#include "whisper/ThreadPool.h"
#include "whisper/TuningOptions.h"
#include "whisper/VoiceActivity.h"
#include "whisper/WhisperModel.h"
#include "whisper/WindowDecoder.h"

#include <span>
#include <string>
#include <vector>

namespace vesk::whisper {

// One recognised stretch of speech.
struct SegmentResult {
    std::string text;
    double start = 0; // seconds from the start of the audio
    double end = 0;
    std::string language; // detected or forced code
    std::vector<int> tokens;
    double averageLogProb = 0;
    double noSpeechProb = 0;
    double temperature = 0;
    double compressionRatio = 0;
};

// Where the time of one transcription went, and what was sampled (for the benchmark).
struct TranscriptionStats {
    double melMs = 0;
    double encodeMs = 0; // the encoder and the decoder's cross-attention keys and values
    double decodeMs = 0;
    // Processor time of all threads, which tells the work apart from waiting on a busy machine.
    double encodeCpuMs = 0;
    double decodeCpuMs = 0;
    int windows = 0;
    int decoderSteps = 0;
    std::vector<int> sampledTokens; // every window's accepted tokens, end of text left out
    std::string language;           // of the first decoded window
    std::optional<double> languageProbability; // of the first window's detection, if detected
    // Windows whose last decoding still failed the quality thresholds.
    int windowsBelowThresholds = 0;
    // Encoder positions of the window the returned text was decoded in, and whether a fitted
    // window was tried and given up for the whole one.
    int audioPositions = 0;
    bool fittedWindowGivenUp = false;
};

// A chunk of the audio and its spectrogram, which the windows are cut from.
struct ChunkSpectrogram {
    AudioChunk chunk;
    LogMel mel;
    int64_t contentFrames = 0; // frames of the chunk's own audio, before the appended silence
};

// What one window adds to the transcription.
struct DecodedWindow {
    std::vector<SegmentResult> segments;
    int64_t nextSeek = 0; // frames into the chunk where the next window starts
};

// One call of WhisperPipeline::transcribe: its threads and all of its working memory (encoder,
// decoder and their caches), made once and reused by every window.
class Transcription {
  public:
    Transcription(const WhisperModel& model, const DecodingOptions& options,
                  const TuningOptions& tuning, int threads, const CancelCheck& cancelled,
                  TranscriptionStats& stats);

    // The audio one window covers; longer audio is cut into chunks of at most this length.
    int64_t windowSamples() const { return windowFrames() * kHopLength; }

    ChunkSpectrogram spectrogram(std::span<const float> samples, AudioChunk chunk);

    // Whether a window is still to be decoded at `seek` frames into the chunk.
    bool hasWindowAt(const ChunkSpectrogram& audio, int64_t seek) const;

    // Errors: Kind::Cancelled, and the decoder's.
    Result<DecodedWindow> decodeWindow(const ChunkSpectrogram& audio, int64_t seek);

  private:
    int64_t windowFrames() const { return 2 * int64_t(encoder_.positions()); }
    std::vector<SegmentResult> segmentsOf(const WindowResult& window, const WindowSplit& split,
                                          const ChunkSpectrogram& audio, int64_t seek) const;

    const WhisperModel& model_;
    const DecodingOptions& options_;
    const CancelCheck& cancelled_;
    TranscriptionStats& stats_;
    ThreadPool pool_;
    Encoder encoder_;
    Decoder decoder_;
    WindowDecoder windowDecoder_;
};

} // namespace vesk::whisper
