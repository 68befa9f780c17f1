/*
 * Puts the home, dictionary, settings and onboarding windows into states with plenty of controls
 * and runs the same accessibility check on each. The check follows Qt's focus chain through the
 * window and compares the position of each reachable control with the one before it. Windows are
 * therefore filled and shown before they are checked: visibility decides which controls count, and
 * geometry decides the expected order. The fixture's prefs, state and history feed the windows,
 * while fakes take the place of audio, updates, translation and Whisper.
 */
#include "dictionary/WordDictionary.h"
#include "stt/LocalTranslator.h"
#include "stt/WhisperTranscriber.h"
#include "ui/dictionary/DictionaryPane.h"
#include "ui/home/HistoryList.h"
#include "ui/home/HistoryRow.h"
#include "ui/home/HomePane.h"
#include "ui/onboarding/OnboardingWindow.h"
#include "ui/settings/MicrophoneSettings.h"
#include "ui/settings/OutputSettings.h"
#include "ui/settings/SettingsPane.h"
#include "ui/whisper/WhisperCard.h"

#include "fakes/FakeAudioInput.h"
#include "fakes/FakeTranslationBackend.h"
#include "fakes/FakeUpdateStatus.h"
#include "fakes/FakeWhisperEngine.h"
#include "fakes/ManualExecutor.h"

#include "AccessibilityCheck.h"
#include "HubFixture.h"

#include <QPushButton>

namespace vesk {
namespace {

// Every control a window offers can be found by name and reached with Tab in reading order, as
// a screen reader user and a keyboard user need.
class AccessibilityTest : public HubFixture {
  protected:
    // The collected names go into a trace, so a failure inside this function prints the whole Tab
    // order next to the offending controls.
    static void expectNamedAndInReadingOrder(QWidget* root) {
        QStringList order;
        for (QWidget* control : accessibility::tabOrder(root))
            order << accessibility::nameOf(control);
        SCOPED_TRACE("Tab order: " + order.join(", ").toStdString());
        // An empty window would pass both checks below without testing anything.
        ASSERT_FALSE(order.isEmpty());
        EXPECT_EQ(accessibility::unnamedControls(root).join("; ").toStdString(), "");
        EXPECT_EQ(accessibility::outOfReadingOrder(root).join("; ").toStdString(), "");
    }
};

TEST_F(AccessibilityTest, HomeWithEveryBannerAndHistory) {
    prefs.setOnboardingComplete(false);
    prefs.setMixedA("en-US");
    prefs.setMixedB("de-DE");
    prefs.setLocaleID("mixed");
    // Only one of the two mixed languages is installed; German is missing. The list is set before
    // the scan is finished, so that the scan's end finds it in place.
    languages.installed = {"en-US"};
    languages.finishScan();
    grant(false, true, false);
    history->append("Let's move the review to Thursday.", OutputMode::transcribe(), std::nullopt);
    // One entry was transcribed and one was written in Spanish, so the history holds a row of each
    // mode.
    history->append("Nos vemos mañana.", OutputMode::write("es"), QString("es"));
    HomePane home(HomePane::Collaborators{
        .state = *state,
        .prefs = prefs,
        .history = *history,
        .permissions = *permissions,
        .launcher = launcher,
        .clashCheck = [](bool) { return true; },
        .showWalkthrough = [] {},
    });
    // A plain button fills the card's place; Qt takes its accessible name from its text, so it
    // passes the name check.
    home.setWhisperCard(new QPushButton("Download Whisper and switch to it"));
    home.resize(760, 1400);
    home.show();
    expectNamedAndInReadingOrder(&home);
    // A history row's copy and delete are reachable without a pointer.
    const QStringList names = [&] {
        QStringList all;
        for (QWidget* control : accessibility::tabOrder(&home))
            all << accessibility::nameOf(control);
        return all;
    }();
    EXPECT_TRUE(names.contains("Copy")) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains("Delete")) << names.join(", ").toStdString();
}

TEST_F(AccessibilityTest, DictionaryWithEntries) {
    WordDictionary dictionary(testenv::root() + "/accessibility/dictionary.json");
    // An ordinary entry and a snippet of several lines, so both kinds of row are checked.
    dictionary.add("cooper netties", "Kubernetes", false);
    dictionary.add("sig", "Best regards,\nAnna", true);
    DictionaryPane pane(dictionary);
    pane.resize(800, 700);
    pane.show();
    expectNamedAndInReadingOrder(&pane);
}

TEST_F(AccessibilityTest, SettingsWithEverySection) {
    auto engine = std::make_shared<FakeWhisperEngine>();
    ManualExecutor jobs;
    WhisperTranscriber whisper(
        engine, clock, testenv::root() + "/accessibility-whisper",
        [this] { return prefs.whisperModel(); }, jobs.executor());
    FakeUpdateStatus updates;
    FakeTranslationBackend backend;
    backend.pairs << TranslationDirection{"en", "es"};
    LocalTranslator translator(backend, "en");
    FakeAudioInput input;
    input.devices = {{{"builtin", "Built-in Audio", true}, {48000, 2}}};
    prefs.setLocaleID("mixed");
    // The factories below capture this test's locals by reference, and the sections they build go
    // on using them. Those locals are declared before the pane, so they are destroyed after it.
    SettingsPane pane(SettingsPane::Collaborators{
        .prefs = prefs,
        .state = *state,
        .languages = languages,
        .whisper = whisper,
        .updates = updates,
        .wordsFolder = "/home/someone/.local/share/Vesk",
        .speechModelsFolder = "/home/someone/.local/share/Vesk/speech-models",
        .openFolder = [](const QString&) {},
        .showWalkthrough = [] {},
        .systemLocale = "en_US",
        .translateSection =
            [&](QWidget* parent) {
                return new OutputSettings(prefs, translator, jobs.executor(), parent);
            },
        .whisperCard =
            [&](QWidget* parent) { return new WhisperCard(prefs, whisper, false, parent); },
        .microphone =
            [&](QWidget* parent) {
                return new MicrophoneSettings(
                    MicrophoneSettings::Collaborators{prefs, *state, input, clock}, parent);
            },
    });
    pane.resize(700, 2600);
    pane.show();
    // Jobs run only when the test asks for them. Each one is followed by delivering the calls
    // queued for this thread, which may update the sections or queue another job; the loop ends
    // when none is left, and the check then sees the settled page.
    while (jobs.runNext())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    expectNamedAndInReadingOrder(&pane);
}

TEST_F(AccessibilityTest, EveryOnboardingStep) {
    RecordingHubOpener hub;
    OnboardingWindow onboarding(OnboardingWindow::Collaborators{
        .state = *state,
        .prefs = prefs,
        .permissions = *permissions,
        .watch = *watch,
        .hub = hub,
        .armHotKeys = [] {},
    });
    onboarding.present();
    // Each pass checks the step on show and then clicks on to the next, so steps 0 to 4 are all
    // checked, and the last click comes after the last check.
    for (int step = 0; step < 5; ++step) {
        SCOPED_TRACE(step);
        expectNamedAndInReadingOrder(&onboarding);
        onboarding.primaryButton()->click();
    }
}

} // namespace
} // namespace vesk
