/*
 * Supplies the walkthrough's wording and grant lookups as stateless functions keyed by a step
 * index from 0 to 4. Whatever can change (the hotkey, the grants, what was found on the desktop)
 * comes in as an argument, so a caller refreshes a text by asking again. An index outside the
 * range falls through the switch and gives an empty string or no value.
 */
#include "ui/onboarding/OnboardingSteps.h"

#include "state/AppState.h"
#include "stt/LocaleNames.h"

#include <QCoreApplication>
#include <QLocale>

namespace vesk::OnboardingSteps {

namespace {

// This file's texts, under the context the catalogue knows them by.
struct Texts {
    // Gives the free functions here a static tr(), which they lack because they belong to no
    // QObject.
    Q_DECLARE_TR_FUNCTIONS(OnboardingSteps)
};

} // namespace

// Step 0 returns a literal that bypasses tr(), so it reads the same in every language.
QString title(int step) {
    switch (step) {
    case 0:
        return QStringLiteral("Vesk bien.");
    case 1:
        return Texts::tr("Microphone");
    case 2:
        return Texts::tr("Speech Recognition");
    case 3:
        return Texts::tr("Accessibility");
    case 4:
        return Texts::tr("Try it");
    }
    return QString();
}

QString name(int step) {
    return step == 0 ? Texts::tr("Welcome") : title(step);
}

// Position in the list equals the step index, which lets StepDots match its dots to steps.
QStringList names() {
    QStringList all;
    for (int step = 0; step < kCount; ++step)
        all << name(step);
    return all;
}

// Only steps 0 and 4 name the hotkey, so only their text changes when another key is chosen.
QString body(int step, HotKeyChoice holdKey) {
    const QString key = holdKey.shortTitle();
    switch (step) {
    case 0:
        return Texts::tr(
                   "Speak into any app. Hold %1, say what you mean, let go. Vesk writes it where "
                   "your caret already is.")
                   .arg(key) +
               QStringLiteral("\n\n") + Texts::tr("Free. Unlimited. Nothing leaves this computer.");
    case 1:
        return Texts::tr(
            "Vesk listens only while you hold the hotkey. It records from the sound "
            "server's default input, so a microphone must be connected and chosen in the "
            "Sound Settings.");
    case 2:
        return Texts::tr("Vesk turns speech into text on this computer. Audio is not uploaded.");
    case 3:
        return Texts::tr(
            "Vesk needs Accessibility to type into your browser, your chat and your "
            "editor: the desktop's accessibility bus, and a keyboard it can watch for the "
            "hotkey. It does not read your screen.");
    case 4:
        return Texts::tr("Click the field, hold %1, and say one sentence. Let go and it appears.")
            .arg(key);
    }
    return QString();
}

QString grantedText(int step, const Found& found) {
    switch (step) {
    case 1:
        if (found.microphone)
            //: %1: the description of the input, as the sound server has it.
            return Texts::tr("Microphone found: %1.").arg(*found.microphone);
        return Texts::tr("Microphone granted.");
    case 2: {
        // This test must precede the empty-list one: while the scan runs the list may be empty,
        // and would be reported as no language installed.
        if (!found.languagesKnown)
            return Texts::tr("Speech recognition found: PocketSphinx.");
        if (found.languages.isEmpty())
            return Texts::tr("Speech recognition found: PocketSphinx, with no language installed "
                             "yet.");
        QStringList names;
        for (const QString& language : found.languages)
            names << LocaleNames::displayName(language);
        //: %1: the languages, such as "English (United States) and Spanish (Spain)".
        return Texts::tr("Speech recognition found: PocketSphinx, in %1.")
            .arg(QLocale().createSeparatedList(names));
    }
    case 3:
        return Texts::tr("Accessibility granted.");
    }
    return QString();
}

// No value differs from false: it means the step has nothing to grant, and the window then builds
// no status row for it.
std::optional<bool> granted(int step, const AppState& state) {
    switch (step) {
    case 1:
        return state.micGranted();
    case 2:
        return state.speechGranted();
    case 3:
        return state.accessibilityGranted();
    }
    return std::nullopt;
}

// Steps 0 and 4 ignore `granted`.
QString primaryTitle(int step, bool granted) {
    switch (step) {
    case 0:
        return Texts::tr("Start");
    case 1:
        return granted ? Texts::tr("Next") : Texts::tr("Allow microphone");
    case 2:
        return granted ? Texts::tr("Next") : Texts::tr("Allow speech");
    case 3:
        return granted ? Texts::tr("Next") : Texts::tr("Open Accessibility");
    case 4:
        return Texts::tr("Done");
    }
    return QString();
}

} // namespace vesk::OnboardingSteps
