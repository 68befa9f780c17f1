/*
 * Builds the report text by asking the translator first whether it is installed, then for the
 * targets of each distinct, non-empty language.
 */
#include "stt/TranslationTargetsReport.h"

#include "stt/LocalTranslator.h"

namespace vesk::TranslationTargetsReport {

QStringList lines(const LocalTranslator& translator, const QStringList& languages) {
    QStringList lines;
    if (!translator.isInstalled())
        lines << QStringLiteral("translation: Apertium is not installed (only en is offered)");
    QStringList seen;
    for (const QString& language : languages) {
        // The first occurrence wins, so a write pair of en and en prints one line, not two.
        if (language.isEmpty() || seen.contains(language))
            continue;
        seen << language;
        lines << QStringLiteral("translation targets from %1: %2")
                     .arg(language, translator.availableTargets({language}).join(", "));
    }
    return lines;
}

} // namespace vesk::TranslationTargetsReport
