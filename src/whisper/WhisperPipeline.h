#pragma once

#include "whisper/DecodingOptions.h"
#include "whisper/Encoder.h"
#include "whisper/Result.h"
#include "whisper/WhisperModel.h"

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace whisper {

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
    double encodeMs = 0;
    double decodeMs = 0;
    int windows = 0;
    int decoderSteps = 0;
    std::vector<int> sampledTokens; // every window's accepted tokens, end of text left out
    std::string language;           // of the first decoded window
};

// A loaded model ready to transcribe. Transcriptions keep all their working memory to
// themselves, so one pipeline serves concurrent calls.
class WhisperPipeline {
  public:
    // threads 0: all cores.
    static Result<std::shared_ptr<const WhisperPipeline>> load(const std::filesystem::path& model,
                                                               int threads = 0);
    WhisperPipeline(std::shared_ptr<const WhisperModel> model, int threads = 0);

    const WhisperModel& model() const { return *model_; }
    int threads() const { return threads_; }

    // 16 kHz mono samples in, segments in order out. Errors: options that cannot be honoured
    // (Kind::BadArgument) and cancellation (Kind::Cancelled, checked between layers and tokens).
    Result<std::vector<SegmentResult>> transcribe(std::span<const float> samples,
                                                  const DecodingOptions& options,
                                                  const CancelCheck& cancelled = {},
                                                  TranscriptionStats* stats = nullptr) const;
    Result<std::vector<SegmentResult>> transcribeFile(const std::filesystem::path& audio,
                                                      const DecodingOptions& options,
                                                      const CancelCheck& cancelled = {},
                                                      TranscriptionStats* stats = nullptr) const;

  private:
    std::shared_ptr<const WhisperModel> model_;
    int threads_;
};

} // namespace whisper
