#pragma once

#include "whisper/DecodingOptions.h"
#include "whisper/Vocabulary.h"

#include <optional>
#include <span>
#include <vector>

namespace vesk::whisper {

// The rules that forbid tokens before one is sampled, applied to the logits of one decoding step
// (forbidden tokens get -infinity). Built once per window from the options.
class LogitFilter {
  public:
    struct Config {
        bool timestamps = true;
        bool suppressBlank = false;
        // Extra forbidden ids; when present the non-speech symbols are added.
        std::optional<std::vector<int>> suppressTokens;
        // Latest allowed first timestamp, seconds; absent: any.
        std::optional<double> maxInitialTimestamp;
    };

    LogitFilter(const Vocabulary& vocabulary, Config config);
    static Config configFor(const DecodingOptions& options);

    // `sampled` holds the tokens sampled so far in this window, after the start sequence and any
    // forced prefix. Returns logSumExp of the logits as they leave, when the rules had to compute
    // it (the timestamp rules do): the sampler then need not go over the vocabulary again.
    std::optional<float> apply(std::span<float> logits, std::span<const int> sampled) const;

    // The ids forbidden at every step (sorted, unique).
    const std::vector<int>& alwaysSuppressed() const { return suppressed_; }

  private:
    std::optional<float> applyTimestampRules(std::span<float> logits,
                                             std::span<const int> sampled) const;

    const Vocabulary& vocabulary_;
    Config config_;
    std::vector<int> suppressed_;
    std::vector<int> blank_;
};

// Tokens of symbols that are not speech (brackets, music notes, dashes...), as they are written
// alone or after a space. Only tokens the vocabulary holds are listed.
std::vector<int> nonSpeechTokens(const Vocabulary& vocabulary);

} // namespace vesk::whisper
