#include "ui/settings/TranslatePairRules.h"

namespace vesk::TranslatePairRules {

namespace {

// English can always be written, so it stands in for targets that are not known yet.
const QString kEnglish = QStringLiteral("en");

// The first target other than `code`, else `fallback`.
QString firstTargetBut(const QString& code, const QStringList& targets, const QString& fallback) {
    for (const QString& target : targets) {
        if (target != code)
            return target;
    }
    return fallback;
}

// Only a write that changes the value is one.
std::optional<QString> change(const QString& from, const QString& to) {
    if (from == to)
        return std::nullopt;
    return to;
}

} // namespace

std::optional<QString> moveOff(const QString& side, const QString& taken,
                               const QStringList& targets, const QString& fallback) {
    if (side != taken)
        return std::nullopt;
    return change(side, firstTargetBut(taken, targets, fallback));
}

std::optional<QString> firstOnTargets(const QString& first, const QStringList& targets) {
    if (targets.contains(first))
        return std::nullopt;
    return change(first, targets.isEmpty() ? kEnglish : targets.first());
}

std::optional<QString> secondOnTargets(const QString& first, const QString& second,
                                       const QStringList& targets) {
    if (targets.contains(second) && second != first)
        return std::nullopt;
    return change(second, firstTargetBut(first, targets, kEnglish));
}

} // namespace vesk::TranslatePairRules
