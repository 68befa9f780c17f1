#include "whisper/TokenSampler.h"

#include "whisper/LogitFilter.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace whisper {

TokenSampler::TokenSampler(double temperature, int topK, unsigned int seed)
    : temperature_(temperature), topK_(std::max(topK, 1)), random_(seed) {
}

SampledToken TokenSampler::sample(std::span<const float> logits) {
    if (logits.empty())
        return {};
    const std::vector<float> logProbs = logSoftmax(logits);
    int chosen = static_cast<int>(std::max_element(logits.begin(), logits.end()) - logits.begin());
    if (temperature_ > 0) {
        const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(topK_), logits.size());
        std::vector<int> order(logits.size());
        std::iota(order.begin(), order.end(), 0);
        std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(k),
                          order.end(), [&](int a, int b) {
                              return logits[static_cast<std::size_t>(a)] >
                                     logits[static_cast<std::size_t>(b)];
                          });
        std::vector<double> weights(k);
        const double top = logits[static_cast<std::size_t>(order[0])];
        for (std::size_t i = 0; i < k; ++i) {
            const double logit = logits[static_cast<std::size_t>(order[i])];
            weights[i] = std::isfinite(logit) ? std::exp((logit - top) / temperature_) : 0.0;
        }
        std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
        chosen = order[pick(random_)];
    }
    return {chosen, logProbs[static_cast<std::size_t>(chosen)]};
}

} // namespace whisper
