/*
 * Drives the onboarding window through its steps over the fixture's fakes and checks what each
 * step says, asks of the desktop and writes to the preferences. A test arranges grants, languages
 * or a key binding offer first, then builds the window, then moves by the primary button, by
 * Return or by jumping to a step. A grant that changes while the window is open is put into the
 * probe and noticed when the manual clock advances by the watch interval. The counters and fakes
 * record the calls the window makes, so a test can also prove that something was not asked.
 */
#include "ui/onboarding/OnboardingSteps.h"
#include "ui/onboarding/OnboardingWindow.h"

#include "ui/onboarding/StepDots.h"

#include "AccessibilityCheck.h"
#include "HubFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace vesk {
namespace {

using Request = FakeDesktopSettings::Request;

class OnboardingTest : public HubFixture {
  protected:
    // Builds a window, shows it and keeps it in the fixture. A second call replaces the window, so
    // a reference from an earlier call must not be used after it. Without an offer the
    // accessibility step has no bind button.
    OnboardingWindow& makeWindow(std::optional<KeyBindingOffer> keyBinding = std::nullopt) {
        window = std::make_unique<OnboardingWindow>(OnboardingWindow::Collaborators{
            .state = *state,
            .prefs = prefs,
            .permissions = *permissions,
            .watch = *watch,
            .hub = hub,
            .armHotKeys = [this] { ++armed; },
            .keyBinding = std::move(keyBinding),
            .microphoneName =
                [this] {
                    // Counted on every question, so that a test can tell at which step the name is
                    // asked for.
                    ++microphoneAsked;
                    return microphone;
                },
        });
        // Shown before it is returned, because isVisible() on a child is true only while its
        // window is shown.
        window->present();
        return *window;
    }
    // Expects a window on step 0 with nothing left to grant: a step that still lacks its
    // permission stays where it is, and the next turn's step check fails. The title is read before
    // the click, since the click moves on; the last click finishes the onboarding.
    QStringList walk(OnboardingWindow& onboarding) {
        QStringList titles;
        for (int step = 0; step < OnboardingSteps::kCount; ++step) {
            EXPECT_EQ(onboarding.step(), step);
            titles << onboarding.primaryButton()->text();
            onboarding.primaryButton()->click();
        }
        return titles;
    }
    // Sent straight to the widget and handled before the call returns, so neither an active window
    // nor the event loop is needed.
    static void pressReturn(QWidget* target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }

    RecordingHubOpener hub;
    int armed = 0;
    // Empty means that no name can be given; the granted step then falls back to a sentence
    // without one.
    std::optional<QString> microphone = QStringLiteral("USB PnP Sound Device");
    int microphoneAsked = 0;
    // Declared last and so destroyed first, while the counters its callbacks change and the
    // fixture's core objects still exist.
    std::unique_ptr<OnboardingWindow> window;
};

TEST_F(OnboardingTest, AllGrantedWalksThroughWithoutPromptsAndFinishingOpensTheHub) {
    OnboardingWindow& onboarding = makeWindow();
    EXPECT_EQ(onboarding.size(), QSize(620, 470));
    EXPECT_TRUE(permissions->isWatching());
    EXPECT_EQ(walk(onboarding), QStringList({"Start", "Next", "Next", "Next", "Done"}));
    // With everything granted the primary button only moves on, so the desktop is never asked to
    // open or enable anything.
    EXPECT_TRUE(desktop.calls.empty());
    EXPECT_TRUE(prefs.onboardingComplete());
    // Read from the store itself too, which shows that the flag was written through and is not
    // just held by the preferences.
    EXPECT_EQ(store.values.value("onboardingComplete").toBool(), true);
    // A lower bound only; the exact moments of arming are checked where accessibility starts out
    // missing.
    EXPECT_GE(armed, 1);
    EXPECT_FALSE(onboarding.isVisible());
    // The watch that began with the window ends when finishing closes it.
    EXPECT_FALSE(permissions->isWatching());
    ASSERT_EQ(hub.requests.size(), 1u);
    EXPECT_EQ(hub.requests.front(), HubSection::home);
}

TEST_F(OnboardingTest, StepTitlesAndPrimaryTitlesWhenNothingIsGranted) {
    const char* titles[] = {"Vesk bien.", "Microphone", "Speech Recognition", "Accessibility",
                            "Try it"};
    const char* ungranted[] = {"Start", "Allow microphone", "Allow speech", "Open Accessibility",
                               "Done"};
    // Set before the window is built, so the first texts it shows are already those of missing
    // permissions.
    grant(false, false, false);
    OnboardingWindow& onboarding = makeWindow();
    for (int step = 0; step < OnboardingSteps::kCount; ++step) {
        // Jumping passes the missing permissions, which the primary button would not do.
        onboarding.setStep(step);
        EXPECT_EQ(onboarding.stepTitle(), titles[step]);
        EXPECT_EQ(onboarding.primaryButton()->text(), ungranted[step]);
        // Only steps 1 to 3 stand for a permission; the welcome (0) and the trial (4) have an
        // empty status.
        EXPECT_EQ(onboarding.stepStatus(), step >= 1 && step <= 3 ? "Not granted yet" : "");
        EXPECT_EQ(onboarding.backButton()->isVisibleTo(&onboarding), step >= 1);
    }
    EXPECT_TRUE(OnboardingSteps::body(0, HotKeyChoice::rightCommand).contains("Hold Right Super"));
}

TEST_F(OnboardingTest, MissingMicrophoneOpensItsSettingsAndStaysUntilTheWatcherSeesIt) {
    grant(false, true, true);
    OnboardingWindow& onboarding = makeWindow();
    onboarding.setStep(1);
    onboarding.primaryButton()->click();
    EXPECT_EQ(onboarding.step(), 1);
    EXPECT_EQ(desktop.calls,
              (std::vector<FakeDesktopSettings::Call>{{Request::open, SettingsPlace::microphone}}));
    EXPECT_EQ(onboarding.stepStatus(), "Not granted yet");
    // Without the grant the name is not asked for, even though the microphone step is showing.
    EXPECT_EQ(microphoneAsked, 0);

    // The new grant alone changes nothing on screen; one watch interval has to pass before the
    // step reads it.
    probe.grants.microphone = true;
    clock.advance(Permissions::kWatchInterval);
    EXPECT_EQ(onboarding.stepStatus(), "Microphone found: USB PnP Sound Device.");
    EXPECT_EQ(onboarding.primaryButton()->text(), "Next");
    onboarding.primaryButton()->click();
    EXPECT_EQ(onboarding.step(), 2);
}

// The granted steps say what was found: the input a recording opens, the recogniser and the
// languages it has; the sound server is asked only while the microphone step shows.
TEST_F(OnboardingTest, GrantedStepsNameTheMicrophoneAndTheRecognisersLanguages) {
    // The list reads as the app's locale joins it (English, as the app sets it).
    const QLocale before;
    // The default locale belongs to the whole process, so the guard below puts the earlier one
    // back however the test ends.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    languages.installed = {"en-US", "es-ES"};
    state->rescanLanguages();
    OnboardingWindow& onboarding = makeWindow();
    EXPECT_EQ(microphoneAsked, 0);
    onboarding.setStep(2);
    // The rescan is still running, so the recogniser is named but no languages are; they follow
    // once the scan finishes, with the step left as it is.
    EXPECT_EQ(onboarding.stepStatus(), "Speech recognition found: PocketSphinx.");
    languages.finishScan();
    EXPECT_EQ(onboarding.stepStatus().toStdString(),
              "Speech recognition found: PocketSphinx, in English (United "
              "States) and Spanish (Spain).");
    EXPECT_EQ(microphoneAsked, 0);

    languages.installed.clear();
    state->rescanLanguages();
    languages.finishScan();
    EXPECT_EQ(onboarding.stepStatus(),
              "Speech recognition found: PocketSphinx, with no language installed yet.");

    microphone.reset();
    onboarding.setStep(1);
    // A granted microphone without a name is still a granted step.
    EXPECT_EQ(onboarding.stepStatus(), "Microphone granted.");
    microphone = "Built-in Audio Analog Stereo";
    // The step is already 1. Setting it again asks for the name afresh, which is how the new
    // device gets into the text.
    onboarding.setStep(1);
    EXPECT_EQ(onboarding.stepStatus(), "Microphone found: Built-in Audio Analog Stereo.");
}

// Each dot under the steps is named for a screen reader, the current one described as such.
TEST_F(OnboardingTest, EveryPageDotIsNamedAndTheCurrentOneSaysSo) {
    OnboardingWindow& onboarding = makeWindow();
    onboarding.setStep(1);
    QStringList read;
    for (const StepDots* dots : onboarding.findChildren<StepDots*>())
        for (QWidget* dot : dots->dots())
            read << accessibility::nameOf(dot) + " | " +
                        QAccessible::queryAccessibleInterface(dot)->text(QAccessible::Description);
    // Name and description are joined by a bar, so nothing after the bar means no description.
    // Steps count from 0 in the code and from 1 when read aloud: step 1 is "Step 2 of 5".
    EXPECT_EQ(read,
              QStringList({"Step 1 of 5: Welcome | ", "Step 2 of 5: Microphone | The current step",
                           "Step 3 of 5: Speech Recognition | ", "Step 4 of 5: Accessibility | ",
                           "Step 5 of 5: Try it | "}));
}

// The step tries the keys as soon as it shows: a desktop that binds them through its portal
// tells only once asked whether it does.
TEST_F(OnboardingTest, AccessibilityStepAsksTheDesktopThenArmsOnceGranted) {
    grant(true, true, false);
    OnboardingWindow& onboarding = makeWindow();
    EXPECT_EQ(onboarding.bindButton(), nullptr);
    onboarding.setStep(3);
    // Showing the step has armed the keys once, although accessibility is still missing.
    EXPECT_EQ(armed, 1);
    onboarding.primaryButton()->click();
    EXPECT_EQ(onboarding.step(), 3);
    // The click on a step without its grant goes to the desktop and does not arm again.
    EXPECT_EQ(armed, 1);
    // The order matters here: the request to enable accessibility comes first and the settings
    // page is the last call.
    EXPECT_EQ(desktop.calls.front().request, Request::enableAccessibility);
    EXPECT_EQ(desktop.calls.back(),
              (FakeDesktopSettings::Call{Request::open, SettingsPlace::accessibility}));

    probe.grants.accessibility = true;
    clock.advance(Permissions::kWatchInterval);
    EXPECT_EQ(onboarding.stepStatus(), "Accessibility granted.");
    onboarding.primaryButton()->click();
    // Leaving the step with the grant in place arms the keys a second time.
    EXPECT_EQ(armed, 2);
    EXPECT_EQ(onboarding.step(), 4);
    // Reaching the last step is not enough; the flag waits for its own button.
    EXPECT_FALSE(prefs.onboardingComplete());
}

// Where the desktop must bind the hotkey itself, the step shows what it would write, writes it
// when asked and is satisfied once the bindings count; a failure says why and leaves it open.
TEST_F(OnboardingTest, KeyStepOffersTheDesktopsBindingsAndIsSatisfiedOnceTheyAreWritten) {
    // The refused turn runs first. Each turn takes the accessibility grant away again and builds a
    // new window, so nothing carries over from the turn before.
    for (const bool writes : {false, true}) {
        SCOPED_TRACE(writes ? "written" : "refused");
        grant(true, true, false);
        int applied = 0;
        KeyBindingOffer offer{
            .desktop = "sway",
            .preview = [] { return QStringLiteral("bindcode --no-repeat 108 mode vesk\n"); },
            .apply =
                [&] {
                    ++applied;
                    // Stands in for bindings that count: the probe reports accessibility from here
                    // on if the write succeeded.
                    probe.grants.accessibility = writes;
                    return writes
                               ? KeyBindingOffer::Result{true, {"Wrote ~/.config/sway/vesk.conf."}}
                               : KeyBindingOffer::Result{
                                     false,
                                     {"Could not write ~/.config/sway/vesk.conf: "
                                      "No space left on device. It is unchanged."}};
                },
        };
        OnboardingWindow& onboarding = makeWindow(offer);
        onboarding.setStep(3);
        QPushButton* bind = onboarding.bindButton();
        ASSERT_NE(bind, nullptr);
        EXPECT_TRUE(bind->isVisible());
        EXPECT_EQ(bind->accessibleName(), "Write the key bindings into sway's configuration");
        EXPECT_EQ(onboarding.stepStatus(), "Not granted yet");
        EXPECT_EQ(onboarding.primaryButton()->text(), "Open Accessibility");
        bool previewShown = false;
        // Text, name and visibility must all hold for one and the same editor, as the window may
        // hold others.
        for (const QPlainTextEdit* edit : onboarding.findChildren<QPlainTextEdit*>())
            previewShown =
                previewShown || (edit->isVisible() &&
                                 edit->toPlainText() == "bindcode --no-repeat 108 mode vesk\n" &&
                                 edit->accessibleName() == "What Vesk writes for sway");
        EXPECT_TRUE(previewShown);

        bind->click();
        EXPECT_EQ(applied, 1);
        // The clock has not moved since the click, so the step must read the grant again itself
        // after applying the offer.
        EXPECT_EQ(onboarding.stepStatus(), writes ? "Accessibility granted." : "Not granted yet");
        EXPECT_EQ(onboarding.primaryButton()->text(), writes ? "Next" : "Open Accessibility");
        bool said = false;
        for (const QLabel* label : onboarding.findChildren<QLabel*>())
            said =
                said || (label->isVisible() &&
                         label->text() == (writes ? "Written into the configuration of sway."
                                                  : "Could not write ~/.config/sway/vesk.conf: No "
                                                    "space left on device. It is unchanged."));
        EXPECT_TRUE(said);
        // Tab reaches the preview and the button, and each has a name.
        EXPECT_TRUE(accessibility::tabOrder(&onboarding).contains(bind));
        EXPECT_EQ(accessibility::unnamedControls(&onboarding), QStringList());
    }
}

TEST_F(OnboardingTest, BackReturnAndReopeningKeepTheStep) {
    OnboardingWindow& onboarding = makeWindow();
    EXPECT_FALSE(onboarding.backButton()->isVisibleTo(&onboarding));
    // Return on the window acts as the primary button, here from step 0 to step 1.
    pressReturn(&onboarding);
    EXPECT_EQ(onboarding.step(), 1);
    onboarding.backButton()->click();
    EXPECT_EQ(onboarding.step(), 0);

    onboarding.setStep(2);
    onboarding.close();
    EXPECT_FALSE(onboarding.isVisible());
    EXPECT_FALSE(prefs.onboardingComplete());
    // The same window is shown again after a close midway, and it resumes at step 2 instead of
    // starting over.
    onboarding.present();
    EXPECT_EQ(onboarding.step(), 2);
}

TEST_F(OnboardingTest, TryItFieldTakesReturnAsANewLineAndShowsTheStatus) {
    OnboardingWindow& onboarding = makeWindow();
    onboarding.setStep(4);
    QPlainTextEdit* field = onboarding.tryItField();
    EXPECT_EQ(field->placeholderText(), "Your words land here");
    field->setFocus();
    field->insertPlainText("one line");
    pressReturn(field);
    // Return went to the field as text; had it reached the primary button, the onboarding would
    // have finished.
    EXPECT_EQ(onboarding.step(), 4);
    EXPECT_EQ(field->toPlainText(), "one line\n");
    const int threeLines = field->height();
    field->setPlainText("1\n2\n3\n4\n5\n6\n7\n8");
    // The field grows with its content: eight lines need more room than the text typed before.
    EXPECT_GT(field->height(), threeLines);
    state->setStatus("Listening…");
    bool statusShown = false;
    for (const QLabel* label : onboarding.findChildren<QLabel*>())
        statusShown |= label->text() == "Listening…" && label->isVisibleTo(&onboarding);
    EXPECT_TRUE(statusShown);
}

} // namespace
} // namespace vesk
