/*
 * Chooses one token from a row of logits and reports its log-probability. The most likely token is
 * found first and replaced by a random draw only above temperature 0. Both buffers and the
 * generator's state live on between calls, so repeating a run needs the same seed and the same
 * sequence of calls.
 */
#include "whisper/TokenSampler.h"

#include "whisper/LogProbabilities.h"
#include "whisper/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace vesk::whisper {

// At least one candidate is kept, so order_[0] exists below.
TokenSampler::TokenSampler(double temperature, int topK, unsigned int seed)
    : temperature_(temperature), topK_(std::max(topK, 1)), random_(seed) {
}

void TokenSampler::restart(double temperature, unsigned int seed) {
    temperature_ = temperature;
    random_.seed(seed);
}

SampledToken TokenSampler::sample(std::span<const float> logits, std::optional<float> logSumExp) {
    if (logits.empty())
        return {};
    int chosen = static_cast<int>(indexOfMax(logits.data(), static_cast<int64_t>(logits.size())));
    if (temperature_ > 0) {
        const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(topK_), logits.size());
        order_.resize(logits.size());
        std::iota(order_.begin(), order_.end(), 0);
        std::partial_sort(order_.begin(), order_.begin() + static_cast<std::ptrdiff_t>(k),
                          order_.end(), [&](int a, int b) {
                              return logits[static_cast<std::size_t>(a)] >
                                     logits[static_cast<std::size_t>(b)];
                          });
        weights_.resize(k);
        // Measured from the largest logit, the weights cannot overflow: logits 5 and 3 at
        // temperature 0.5 give 1 and exp(-4), about 0.018.
        const double top = logits[static_cast<std::size_t>(order_[0])];
        for (std::size_t i = 0; i < k; ++i) {
            const double logit = logits[static_cast<std::size_t>(order_[i])];
            weights_[i] = std::isfinite(logit) ? std::exp((logit - top) / temperature_) : 0.0;
        }
        std::discrete_distribution<std::size_t> pick(weights_.begin(), weights_.end());
        chosen = order_[pick(random_)];
    }
    // The parameter hides the function of the same name, hence the qualification.
    const float total = logSumExp ? *logSumExp : whisper::logSumExp(logits);
    // Subtracting here would be -infinity minus -infinity, which is NaN.
    if (total == -std::numeric_limits<float>::infinity())
        return {chosen, total}; // nothing was allowed
    return {chosen, logits[static_cast<std::size_t>(chosen)] - total};
}

} // namespace vesk::whisper
