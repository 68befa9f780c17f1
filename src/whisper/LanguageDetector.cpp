/*
 * Picks the best-scoring language token among those allowed and gives its softmax probability over
 * that set alone, so logits of other tokens have no influence.
 */
#include "whisper/LanguageDetector.h"

#include <algorithm>
#include <cmath>

namespace vesk::whisper {

LanguageGuess detectLanguage(std::span<const float> logits, const Vocabulary& vocabulary,
                             const std::vector<std::string>& candidates) {
    if (!vocabulary.isMultilingual())
        return {"en", -1, 1.0};
    std::vector<int> allowed;
    for (const std::string& code : candidates) {
        if (auto token = vocabulary.languageToken(code))
            allowed.push_back(*token);
    }
    if (allowed.empty()) {
        for (int i = 0; i < vocabulary.special().languageCount; ++i)
            allowed.push_back(vocabulary.special().languageBegin + i);
    }
    // unique() only drops neighbours, hence the sort. A code listed twice would otherwise count
    // twice in the sum below and lower the probability.
    std::sort(allowed.begin(), allowed.end());
    allowed.erase(std::unique(allowed.begin(), allowed.end()), allowed.end());

    int best = allowed.front();
    for (int token : allowed) {
        if (static_cast<std::size_t>(token) < logits.size() &&
            logits[static_cast<std::size_t>(token)] > logits[static_cast<std::size_t>(best)]) {
            best = token;
        }
    }
    // Dividing the softmax by its largest term leaves 1 / sum and keeps exponents at or below
    // zero, so exp cannot overflow. Two languages with equal logits give 1 / (1 + 1) = 0.5.
    double sum = 0;
    const double top = logits[static_cast<std::size_t>(best)];
    for (int token : allowed) {
        if (static_cast<std::size_t>(token) < logits.size())
            sum += std::exp(static_cast<double>(logits[static_cast<std::size_t>(token)]) - top);
    }
    return {std::string(vocabulary.languageCode(best)), best, sum > 0 ? 1.0 / sum : 0.0};
}

} // namespace vesk::whisper
