/*
 * Turns the dictation state and the settings into the two lines of the status card. The phase
 * picks the headline, and idle is split further by a missing permission, an unfinished walkthrough
 * and the way the key works. The detail line asks walkthroughPending first and later headline
 * itself, so that the two lines do not say the same thing. Nothing is kept between calls: each
 * text is worked out from the arguments.
 */
#include "ui/home/StatusText.h"

#include "state/AppState.h"
#include "state/Prefs.h"
#include "stt/LocaleNames.h"
#include "ui/home/HoldKey.h"

#include <QCoreApplication>

namespace vesk::StatusText {

namespace {

// This file's texts, under the context the catalogue knows them by.
struct StatusTextTexts {
    // Free functions have no tr() of their own, so this supplies one; the context string is part
    // of each catalogue lookup.
    Q_DECLARE_TR_FUNCTIONS(vesk::StatusText)
};

QString languageLine(const Prefs& prefs, bool whisper) {
    const QString localeID = prefs.localeID();
    if (localeID == QLatin1String("mixed")) {
        // With Whisper, mixed is not narrowed to the chosen list; otherwise two ids read as "A +
        // B", in the order mixedIDs gives them.
        if (whisper)
            return StatusTextTexts::tr("any language");
        QStringList names;
        for (const QString& id : prefs.mixedIDs())
            names << LocaleNames::displayName(id);
        return names.join(QStringLiteral(" + "));
    }
    if (localeID == QLatin1String("system"))
        return LocaleNames::displayName(Prefs::systemLocaleIdentifier());
    return LocaleNames::displayName(localeID);
}

} // namespace

bool walkthroughPending(const AppState& state, const Prefs& prefs) {
    return state.phase() == Phase::idle && !state.missingPermission() &&
           !prefs.onboardingComplete();
}

QString headline(const AppState& state, const Prefs& prefs, const HotKeyCenter* keys) {
    switch (state.phase()) {
    case Phase::idle:
        // A missing permission wins over the unfinished walkthrough, which is why
        // walkthroughPending also requires that none is missing.
        if (const auto missing = state.missingPermission())
            return *missing;
        // The hotkeys are armed only once the walkthrough is done: until then "Ready" would lie.
        if (!prefs.onboardingComplete())
            return StatusTextTexts::tr("The walkthrough is not finished.");
        // The key stays in scope in the else branch, so both wordings come from one lookup.
        if (const HoldKey key = HoldKey::of(prefs, keys); key.toggles)
            return StatusTextTexts::tr("Ready. Press %1 to start, and again to finish.")
                .arg(key.title);
        else
            return StatusTextTexts::tr("Ready. Hold %1.").arg(key.title);
    case Phase::arming:
    case Phase::recording:
        return StatusTextTexts::tr("Listening…");
    case Phase::processing:
        return StatusTextTexts::tr("Writing…");
    case Phase::inserting:
        return StatusTextTexts::tr("Inserting…");
    case Phase::error:
        return state.lastError().value_or(StatusTextTexts::tr("Something went wrong."));
    }
    return QString();
}

QString detail(const AppState& state, const Prefs& prefs, const HotKeyCenter* keys) {
    if (walkthroughPending(state, prefs))
        return StatusTextTexts::tr("Vesk starts listening for %1 once you finish it.")
            .arg(HoldKey::of(prefs, keys).title);
    const QString status = state.status();
    // A status equal to the headline is dropped and the engine line takes its place, for example
    // "Whisper · any language · Esc cancels" for mixed languages.
    if (!status.isEmpty() && status != headline(state, prefs, keys))
        return status;
    const bool whisper = prefs.speechEngine() == SpeechEngine::whisper;
    const QString engine =
        whisper ? StatusTextTexts::tr("Whisper") : StatusTextTexts::tr("PocketSphinx");
    return engine + QStringLiteral(" · ") + languageLine(prefs, whisper) + QStringLiteral(" · ") +
           StatusTextTexts::tr("Esc cancels");
}

} // namespace vesk::StatusText
