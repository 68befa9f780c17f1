#pragma once

#include <QStringList>

namespace vesk {

class LocalTranslator;

// The lines the locale report prints about translation: for each of `languages` (the write
// pair), the target languages a dictation in it can be written in on this computer.
namespace TranslationTargetsReport {

QStringList lines(const LocalTranslator& translator, const QStringList& languages);

} // namespace TranslationTargetsReport
} // namespace vesk
