#pragma once

#include "platform/LanguageDetector.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The languages Vesk offers for writing and the small helpers every recognition path shares.
// Pure functions; safe to call from any thread.
namespace vesk::Languages {

// The languages offered for translation and output, in the order the settings list them.
const QStringList& all();

// The lower-case primary language subtag of a locale identifier, language code, English
// language name or Whisper language code ("pt_BR" -> "pt", "English" -> "en"); nothing for an
// empty input and for the special values "mixed" and "auto".
std::optional<QString> primarySubtag(const std::optional<QString>& identifier);

using Hypothesis = LanguageHypothesis;

// The primary subtag of the most probable hypothesis when it reaches kMinimumProbability.
inline constexpr double kMinimumProbability = 0.65;
std::optional<QString> confidentLanguage(const std::vector<Hypothesis>& hypotheses);

// The language a dictated text is written in, or nothing when unsure (fewer than 12
// characters after trimming, or no guess reaching kMinimumProbability).
std::optional<QString> detect(const LanguageDetector& detector, const QString& text);

// The language's name in the language of Vesk's texts, as an entry of a list or a menu shows
// it, with a capital ("de" -> "German", and "Alemán" in Spanish); the code in upper case for a
// code the locale data does not know.
QString displayName(const QString& code);
// The same name as a sentence carries it ("alemán" in Spanish, "German" in English).
QString nameInText(const QString& code);

} // namespace vesk::Languages
