#pragma once

#include "dictionary/DictionaryEntry.h"

#include <QList>
#include <QString>

namespace vesk {

// Which stages of the cleanup run. Callers pass the user's removeFillers setting and leave the
// other three on.
struct CleanOptions {
    bool removeFillers = true;
    bool applyBacktrack = true;
    bool spokenPunctuation = true;
    bool capitalize = true;
};

// Which language's fillers, self-correction cues and spoken punctuation apply. `other` keeps
// only the dictionary, the spacing repair and the capitals.
enum class CleanLanguage { both, english, spanish, other };

// Turns a recogniser's raw text into the text that is inserted: fillers, spoken
// self-corrections, the user's dictionary, spoken punctuation, spacing and sentence capitals,
// always in that order. Pure and thread-safe.
namespace TextCleaner {

QString clean(const QString& text, const QList<DictionaryEntry>& entries,
              const CleanOptions& options, CleanLanguage language);

// The language of write mode's target: exactly "en" is English, exactly "es" Spanish.
CleanLanguage languageForTarget(const QString& languageCode);

} // namespace TextCleaner

} // namespace vesk
