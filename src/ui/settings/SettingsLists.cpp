/*
 * Turns preference values and scan results into the language pickers' entries and the sentences
 * shown near them, keeping no state between calls. The result of languageOptions is the list
 * languageChoices takes, which puts the two special values in front of it. Fixed wording goes
 * through QCoreApplication::translate under the context "SettingsLists", because these are free
 * functions without a tr() of their own.
 */
#include "ui/settings/SettingsLists.h"

#include "base/LanguageAvailability.h"
#include "stt/LocaleNames.h"

#include <QCoreApplication>

namespace vesk::SettingsLists {

namespace {

// Stored values that stand for no single language. languageOptions skips them, or they would
// appear twice once languageChoices has put them first.
const QString kMixed = QStringLiteral("mixed");
const QString kSystem = QStringLiteral("system");

} // namespace

QList<Choice> languageOptions(const LanguageInputs& inputs, LanguageAvailability& availability) {
    QStringList ids = inputs.installed;
    for (const QString& chosen : {inputs.localeID, inputs.mixedA, inputs.mixedB}) {
        // ids grows as the loop runs, so a repeat among the three is caught too: installed en-US
        // with localeID "mixed" and both mixedA and mixedB es-ES gives en-US, es-ES.
        if (chosen != kMixed && chosen != kSystem && !chosen.isEmpty() && !ids.contains(chosen))
            ids << chosen;
    }
    QList<Choice> options;
    for (const QString& id : ids) {
        QString title = LocaleNames::listName(id);
        // Under Whisper the first test fails, so the cache is not asked.
        if (!inputs.whisper && !availability.hasOfflineModel(id))
            title = QCoreApplication::translate("SettingsLists", "%1 — not downloaded").arg(title);
        options.append({id, title});
    }
    return options;
}

QList<Choice> languageChoices(bool whisper, const QList<Choice>& options) {
    QList<Choice> choices;
    choices.append(
        {kMixed, whisper
                     ? QCoreApplication::translate("SettingsLists", "Auto-detect (any language)")
                     : QCoreApplication::translate("SettingsLists", "Two languages (mixed)")});
    choices.append({kSystem, QCoreApplication::translate("SettingsLists", "System language")});
    choices.append(options);
    return choices;
}

QString detectedSummary(bool scanning, const QStringList& installed) {
    // An empty list is no answer while the scan runs, but languages already found are shown even
    // then.
    if (scanning && installed.isEmpty())
        return QCoreApplication::translate(
            "SettingsLists", "Checking which languages this computer can transcribe offline…");
    if (installed.isEmpty())
        return QCoreApplication::translate(
            "SettingsLists", "This computer has no offline speech model installed yet.");
    QStringList names;
    for (const QString& id : installed)
        names << LocaleNames::displayName(id);
    const QString list = names.join(QStringLiteral(", "));
    if (installed.size() == 1)
        return QCoreApplication::translate("SettingsLists", "Vesk detects 1 offline language: %1.")
            .arg(list);
    // The count goes in before the names, since each arg call fills the lowest numbered marker
    // left.
    return QCoreApplication::translate("SettingsLists", "Vesk detects %1 offline languages: %2.")
        .arg(installed.size())
        .arg(list);
}

QString lockedName(const QString& localeID, const QString& systemLocale) {
    return LocaleNames::displayName(localeID == kSystem ? systemLocale : localeID);
}

QString ago(const QDateTime& then, const QDateTime& now) {
    const qint64 seconds = then.secsTo(now);
    // A `then` later than `now` gives negative seconds, which also reads "just now".
    if (seconds < 60)
        return QCoreApplication::translate("SettingsLists", "just now");
    struct Unit {
        qint64 seconds;
        const char* one;
        const char* many;
    };
    // Largest unit first, since the loop stops at the first that fits. The texts are only marked
    // for translation here and looked up at each call.
    static const Unit units[] = {
        {7 * 86400, QT_TRANSLATE_NOOP("SettingsLists", "1 week ago"),
         QT_TRANSLATE_NOOP("SettingsLists", "%1 weeks ago")},
        {86400, QT_TRANSLATE_NOOP("SettingsLists", "1 day ago"),
         QT_TRANSLATE_NOOP("SettingsLists", "%1 days ago")},
        {3600, QT_TRANSLATE_NOOP("SettingsLists", "1 hour ago"),
         QT_TRANSLATE_NOOP("SettingsLists", "%1 hours ago")},
        {60, QT_TRANSLATE_NOOP("SettingsLists", "1 minute ago"),
         QT_TRANSLATE_NOOP("SettingsLists", "%1 minutes ago")},
    };
    // Division drops the remainder: 90000 seconds is 0 weeks and 1 day, so "1 day ago"; 10 days is
    // "1 week ago".
    for (const Unit& unit : units) {
        const qint64 count = seconds / unit.seconds;
        if (count == 1)
            return QCoreApplication::translate("SettingsLists", unit.one);
        if (count > 1)
            return QCoreApplication::translate("SettingsLists", unit.many).arg(count);
    }
    return QString();
}

} // namespace vesk::SettingsLists
