#pragma once

#include <QString>
#include <vector>

namespace vesk {

// One guess of the language a text is written in; `probability` is in [0, 1].
struct LanguageHypothesis {
    QString language; // as the detector names it, e.g. "en", "zh-Hant"
    double probability = 0;
};

// Guesses the language of a text. Safe to call from any thread.
class LanguageDetector {
  public:
    virtual ~LanguageDetector() = default;
    // The best guesses (at most `maximum`; all of them when negative), most likely first.
    // Short texts, texts that mix languages and texts with little language in them give low
    // probabilities or none.
    virtual std::vector<LanguageHypothesis> hypotheses(const QString& text,
                                                       int maximum = 2) const = 0;
};

} // namespace vesk
