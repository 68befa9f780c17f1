#pragma once

#include "platform/LanguageDetector.h"

namespace vesk {

// Text language guesses from CLD2, turned into probabilities calibrated on dictation-like
// sentences (see the .cpp for the mapping).
class Cld2LanguageDetector final : public LanguageDetector {
  public:
    std::vector<LanguageHypothesis> hypotheses(const QString& text, int maximum = 2) const override;
};

} // namespace vesk
