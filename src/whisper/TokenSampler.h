#pragma once

#include <optional>
#include <random>
#include <span>
#include <vector>

namespace vesk::whisper {

struct SampledToken {
    int token = -1;
    float logProb = 0; // log-probability of the token under the filtered logits (temperature 1)
};

// Picks the next token: the most likely at temperature 0, else a draw among the `topK` most
// likely from the softmax of logits / temperature. Seeded, so a run can be repeated. Keeps its
// ranking buffer between tokens.
class TokenSampler {
  public:
    TokenSampler(double temperature, int topK, unsigned int seed);

    // Starts again at another temperature and seed (the next attempt of a window).
    void restart(double temperature, unsigned int seed);

    // `logits` finite or -infinity. `logSumExp`: that of the logits when the caller has it.
    SampledToken sample(std::span<const float> logits,
                        std::optional<float> logSumExp = std::nullopt);

  private:
    double temperature_;
    int topK_;
    std::mt19937 random_;
    std::vector<int> order_;
    std::vector<double> weights_;
};

} // namespace vesk::whisper
