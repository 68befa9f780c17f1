#include "ui/home/HistoryList.h"
#include "ui/home/HistoryRow.h"
#include "ui/home/HomePane.h"
#include "ui/onboarding/OnboardingWindow.h"

#include "AccessibilityCheck.h"
#include "HubFixture.h"

#include <QPushButton>

namespace vesk {
namespace {

// Every control a window offers can be found by name and reached with Tab in reading order, as
// a screen reader user and a keyboard user need.
class AccessibilityTest : public HubFixture {
  protected:
    static void expectNamedAndInReadingOrder(QWidget* root) {
        QStringList order;
        for (QWidget* control : accessibility::tabOrder(root))
            order << accessibility::nameOf(control);
        SCOPED_TRACE("Tab order: " + order.join(", ").toStdString());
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
    languages.installed = {"en-US"};
    languages.finishScan();
    grant(false, true, false);
    history->append("Let's move the review to Thursday.", OutputMode::transcribe(), std::nullopt);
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
    for (int step = 0; step < 5; ++step) {
        SCOPED_TRACE(step);
        expectNamedAndInReadingOrder(&onboarding);
        onboarding.primaryButton()->click();
    }
}

} // namespace
} // namespace vesk
