/*
 * Plays the user in front of the update window: it makes offers, presses buttons or keys, and
 * compares the answers the window gives back through its callback. The first test walks an offer
 * through its possible ends, and the second follows a download from Install to the hand-over. No
 * updater runs here, so the tests feed progress and the installing state to the window themselves.
 */
#include "ui/update/UpdateWindow.h"
#include "AccessibilityCheck.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace vesk;

// Hidden buttons are passed over, so a null result means the user can't see such a button. The
// last checks rely on that.
QPushButton* buttonNamed(QWidget& window, const QString& text) {
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->isVisible() && button->text() == text)
            return button;
    return nullptr;
}

TEST(UpdateWindowTest, AnOfferIsAnsweredOnceByInstallLaterOrClosing) {
    std::vector<bool> answers; // outlives the window, which answers an open offer as it goes
    UpdateWindow window;
    auto record = [&answers](bool install) { answers.push_back(install); };

    window.offer("1.2.0", "Faster.", false, record);
    ASSERT_TRUE(window.isVisible());
    EXPECT_TRUE(accessibility::unnamedControls(&window).isEmpty());
    EXPECT_EQ(accessibility::nameOf(accessibility::tabOrder(&window).value(0)), "Later");
    // Enter takes the default button, which has the focus: Install.
    ASSERT_TRUE(window.focusWidget());
    QTest::keyClick(window.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(answers, std::vector<bool>{true});

    window.offer("1.2.0", "", true, record);
    buttonNamed(window, "Later")->click();
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    EXPECT_FALSE(window.isVisible());

    // Closing answers false, and so does 1.3.0 when 1.4.0 replaces it. The offer of 1.4.0 is still
    // open at the check, so five offers have given four answers.
    window.offer("1.2.0", "", true, record);
    window.close();
    window.offer("1.3.0", "", false, record); // a newer offer replaces an unanswered one
    window.offer("1.4.0", "", false, record);
    EXPECT_EQ(answers, (std::vector<bool>{true, false, false, false}));
}

TEST(UpdateWindowTest, TheDownloadShowsItsProgressAndThenTheHandOver) {
    UpdateWindow window;
    window.offer("1.2.0", "", false, [](bool) {});
    buttonNamed(window, "Install")->click();
    window.showProgress(0.5);
    auto* bar = window.findChild<QProgressBar*>();
    ASSERT_TRUE(bar && bar->isVisible());
    // Half of the bar's own maximum, so the check holds whatever scale the bar uses.
    EXPECT_EQ(bar->value(), bar->maximum() / 2);
    EXPECT_EQ(accessibility::nameOf(bar), "Download progress");
    // Hidden, the window stays hidden while the download goes on.
    buttonNamed(window, "Hide")->click();
    window.showProgress(0.9);
    EXPECT_FALSE(window.isVisible());

    window.showInstalling("1.2.0");
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(buttonNamed(window, "OK"));
    EXPECT_FALSE(buttonNamed(window, "Later"));
}

} // namespace
