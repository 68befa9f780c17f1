#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace vesk {

class LanguageAvailability;

// The lists and sentences the Settings pane derives from the preferences and the application
// state, recomputed each time they are shown. Pure, apart from the availability cache they read.
namespace SettingsLists {

// One entry of a language picker: the stored value and what the user reads.
struct Choice {
    QString id;
    QString title;
    friend bool operator==(const Choice&, const Choice&) = default;
};

// What the language lists are made from.
struct LanguageInputs {
    QStringList installed; // the scan's installed languages, in its order
    QString localeID;
    QString mixedA;
    QString mixedB;
    bool whisper = false; // the Whisper engine is chosen
};

// The concrete languages: the installed ones, then localeID, mixedA and mixedB when they are
// languages not listed yet (so a chosen language stays listed after its model has gone). Each
// titled by its name; under PocketSphinx a language without an installed model reads
// "<name> — not downloaded" (asked of `availability`, which caches the answers).
QList<Choice> languageOptions(const LanguageInputs& inputs, LanguageAvailability& availability);

// "mixed" ("Auto-detect (any language)" under Whisper, else "Two languages (mixed)"), "system"
// ("System language"), then `options`.
QList<Choice> languageChoices(bool whisper, const QList<Choice>& options);

// The sentence under the language picker under PocketSphinx: the scan running with nothing
// found yet, the languages found, or none.
QString detectedSummary(bool scanning, const QStringList& installed);

// The language Whisper is held to: the name of `localeID`, or of `systemLocale` when localeID is
// "system"; the identifier itself when it has no name.
QString lockedName(const QString& localeID, const QString& systemLocale);

// How long ago `then` was, seen at `now`: "just now", "5 minutes ago", "1 day ago"…
QString ago(const QDateTime& then, const QDateTime& now);

} // namespace SettingsLists

} // namespace vesk
