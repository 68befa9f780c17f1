#pragma once

#include "whisper/Decoder.h"
#include "whisper/DecodingOptions.h"
#include "whisper/Encoder.h"
#include "whisper/LogitFilter.h"
#include "whisper/Result.h"
#include "whisper/TokenSampler.h"
#include "whisper/TuningOptions.h"
#include "whisper/WindowQuality.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vesk::whisper {

// The outcome of decoding one window.
struct WindowResult {
    std::vector<int> tokens; // sampled, without the start sequence and the end of text
    std::string language;    // used or detected
    // How sure the detection was of `language` (0 to 1); absent when it was forced or given.
    std::optional<double> languageProbability;
    double temperature = 0;
    WindowScore score;
    bool silence = false;
};

// Decodes one encoded window: start sequence (prompt, start, language, task, timestamps mode,
// prefix), then token by token with the filters and the sampler, again at higher temperatures
// while the result fails the quality thresholds. Made once per transcription; the logits are
// filtered where the decoder wrote them.
class WindowDecoder {
  public:
    WindowDecoder(const WhisperModel& model, const DecodingOptions& options,
                  const TuningOptions& tuning);

    // Errors: Kind::Cancelled, and the decoder's own.
    Result<WindowResult> decode(Decoder& decoder, const CancelCheck& cancelled);

    // Decoder steps of the last decode, for the benchmark.
    int stepsTaken() const { return steps_; }

  private:
    Result<WindowResult> attempt(Decoder& decoder, int startPosition, double temperature,
                                 unsigned int seed, const CancelCheck& cancelled);
    Result<std::span<float>> step(Decoder& decoder, std::span<const int> tokens);

    const WhisperModel& model_;
    const DecodingOptions& options_;
    const TuningOptions& tuning_;
    LogitFilter filter_;
    TokenSampler sampler_;
    int sampleLength_;
    int steps_ = 0;
    std::vector<float> startLogits_; // after the start sequence: where every attempt begins
    std::vector<float> firstLogits_; // an attempt's copy of them, filtered in place
};

} // namespace vesk::whisper
