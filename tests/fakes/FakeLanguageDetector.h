#pragma once

#include "platform/LanguageDetector.h"

#include <QHash>

namespace vesk {

// Gives the language a test assigned to a text, with full confidence; nothing for other texts.
class FakeLanguageDetector final : public LanguageDetector {
  public:
    QHash<QString, QString> languages;

    std::vector<LanguageHypothesis> hypotheses(const QString& text, int) const override {
        const auto found = languages.constFind(text);
        if (found == languages.constEnd())
            return {};
        return {{*found, 1.0}};
    }
};

} // namespace vesk
