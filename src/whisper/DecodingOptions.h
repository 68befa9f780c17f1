#pragma once

#include "whisper/Result.h"

#include <optional>
#include <string>
#include <vector>

namespace vesk::whisper {

enum class Task { transcribe, translate };
enum class ChunkingStrategy { none, voiceActivity };

// Everything a caller chooses about one transcription. Defaults are the values dictation uses.
struct DecodingOptions {
    // Writes one line per decoded window (temperature, scores, text) to standard error.
    bool verbose = false;
    Task task = Task::transcribe;
    // Forced language code ("es"); absent: detected when `detectLanguage`, else English.
    std::optional<std::string> language;
    bool detectLanguage = true;
    double temperature = 0.0;
    double temperatureIncrementOnFallback = 0.2;
    // How many times a window is decoded again at a higher temperature when its result fails the
    // quality thresholds below.
    int temperatureFallbackCount = 5;
    // Most tokens sampled per window (capped by the model's half text context, 224).
    int sampleLength = 224;
    // Above temperature 0, tokens are sampled among the k most likely.
    int topK = 5;
    // Feed the start sequence (start, language, task, timestamps mode) to the decoder; when false
    // only the start token is given and the model's own choice of language and task is taken.
    bool usePrefillPrompt = true;
    // Leave special tokens (timestamps, language...) out of the segment texts.
    bool skipSpecialTokens = true;
    bool withoutTimestamps = false;
    // Per-word timing needs cross-attention alignment, which this engine does not compute:
    // asking for it is an error rather than a silently ignored request.
    bool wordTimestamps = false;
    // Latest allowed first timestamp of a window, in seconds; absent: no limit.
    std::optional<double> maxInitialTimestamp;
    // Stop once the read position passes this many mel frames (10 ms each).
    std::optional<int> maxWindowSeek;
    // Start/end pairs in seconds of the regions to transcribe (an odd last start runs to the end);
    // empty: the whole audio.
    std::vector<double> clipTimestamps;
    // A remainder shorter than this (seconds) after a decoded window is not decoded on its own:
    // it is usually a breath or the tail of a word already transcribed.
    double windowClipTime = 1.0;
    // Previous text given as context after the start-of-previous token.
    std::optional<std::vector<int>> promptTokens;
    // Tokens forced at the start of every window's text.
    std::optional<std::vector<int>> prefixTokens;
    // Forbid a blank (space or end of text) as the first sampled token.
    bool suppressBlank = false;
    // Token ids never sampled; when present the non-speech symbols (music notes, brackets...) are
    // suppressed too. A -1 entry is accepted and means just that.
    std::optional<std::vector<int>> suppressTokens;
    double compressionRatioThreshold = 2.4;
    double logProbThreshold = -1.0;
    double firstTokenLogProbThreshold = -1.5;
    double noSpeechThreshold = 0.6;
    // Threads for this transcription; absent: the pipeline's thread count (all cores).
    std::optional<int> concurrentWorkerCount;
    ChunkingStrategy chunkingStrategy = ChunkingStrategy::voiceActivity;
    // Audio shorter than a window is encoded in a window fitted to it, this many seconds longer
    // than the audio, instead of the whole 30 s: the encoder's work shrinks with the window. The
    // model needs a stretch of silence after the speech to end its text there (with less it
    // tends to repeat itself), so a fitted window whose text fails the quality thresholds is
    // decoded again in the whole window. Absent: always the whole window.
    std::optional<double> fittedWindowMargin;
};

// Kind::BadArgument with a clear message for an option that cannot be honoured.
Result<void> validate(const DecodingOptions& options);

} // namespace vesk::whisper
