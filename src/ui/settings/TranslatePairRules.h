#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// How the Translate settings keep the language pair on languages this computer can write and
// the two languages apart. Each function answers the one write it calls for, or nothing when
// the value may stay; a write that changes a side runs the other side's rule in turn, and
// because a picked target always differs from the side it moves off, that settles after at
// most two writes. Pure functions, so each rule is checked on its own.
namespace vesk::TranslatePairRules {

// Where a side goes when it must move off the other and no other target exists.
inline const QString kFirstFallback = QStringLiteral("es");
inline const QString kSecondFallback = QStringLiteral("en");

// `side` must move off `taken` (the other side's new value) when it equals it: to the first of
// `targets` that differs from `taken`, else to `fallback`.
std::optional<QString> moveOff(const QString& side, const QString& taken,
                               const QStringList& targets, const QString& fallback);

// When the targets arrive: the first language leaves a language that is not among them for the
// first target ("en" when there is none).
std::optional<QString> firstOnTargets(const QString& first, const QStringList& targets);
// Then the second stays when it is a target other than the first; else it takes the first
// target other than the first language ("en" when there is none).
std::optional<QString> secondOnTargets(const QString& first, const QString& second,
                                       const QStringList& targets);

} // namespace vesk::TranslatePairRules
