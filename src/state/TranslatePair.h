#pragma once

#include "state/UsualSpeech.h"

#include <QString>
#include <optional>

namespace vesk {

// The write-mode language pair and the choice, for one dictation, of the language to write in.
// Language codes compare as exact, case-sensitive strings.
struct TranslatePair {
    QString a;
    QString b;
    UsualSpeech usualSpeech = UsualSpeech::languageA;
    // The language written most recently in write mode.
    std::optional<QString> lastTarget;

    // The last target when it is still one of the pair, else b. Also the provisional target
    // while the spoken language is not yet known.
    QString rememberedTarget() const;

    // The language to write in, given the language the speech was recognised in (if known).
    QString target(const std::optional<QString>& hint) const;

    friend bool operator==(const TranslatePair&, const TranslatePair&) = default;
};

} // namespace vesk
