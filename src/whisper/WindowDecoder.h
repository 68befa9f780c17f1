#pragma once

#include "whisper/Decoder.h"
#include "whisper/DecodingOptions.h"
#include "whisper/Encoder.h"
#include "whisper/LogitFilter.h"
#include "whisper/WindowQuality.h"

#include <optional>
#include <string>
#include <vector>

namespace whisper {

// The outcome of decoding one window.
struct WindowResult {
    std::vector<int> tokens; // sampled, without the start sequence and the end of text
    std::string language;    // used or detected
    double temperature = 0;
    WindowScore score;
    bool silence = false;
};

// Decodes one encoded window: start sequence (prompt, start, language, task, timestamps mode,
// prefix), then token by token with the filters and the sampler, again at higher temperatures
// while the result fails the quality thresholds.
class WindowDecoder {
  public:
    WindowDecoder(const WhisperModel& model, const DecodingOptions& options);

    // Nothing when cancelled.
    std::optional<WindowResult> decode(Decoder& decoder, const CancelCheck& cancelled) const;

    // Token counts of the last decode, for the benchmark.
    int stepsTaken() const { return steps_; }

  private:
    std::optional<WindowResult> attempt(Decoder& decoder, int startPosition,
                                        const std::vector<float>& startLogits, double temperature,
                                        unsigned int seed, const CancelCheck& cancelled) const;

    const WhisperModel& model_;
    const DecodingOptions& options_;
    LogitFilter filter_;
    int sampleLength_;
    mutable int steps_ = 0;
};

} // namespace whisper
