#include "state/TranslatePair.h"

namespace vesk {

QString TranslatePair::rememberedTarget() const {
    if (lastTarget && (*lastTarget == a || *lastTarget == b))
        return *lastTarget;
    return b;
}

QString TranslatePair::target(const std::optional<QString>& hint) const {
    switch (usualSpeech) {
    case UsualSpeech::languageA:
        return b;
    case UsualSpeech::languageB:
        return a;
    case UsualSpeech::detect:
        // a is tested first, so a pair of two equal languages always yields b.
        if (hint == a)
            return b;
        if (hint == b)
            return a;
        return rememberedTarget();
    }
    return b;
}

} // namespace vesk
