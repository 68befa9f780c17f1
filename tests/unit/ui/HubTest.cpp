/*
 * Drives the hub window through its controller and reads the outcome back from the view, the
 * preferences, the settings store and the fakes. Each test that opens a hub builds a controller
 * over the fixture's state, preferences and permission watch, then shows it, with or without a
 * requested section. Most panes here are plain labels carrying the raw value of their section, so
 * the pane on screen can be compared as text. Time passes for the watcher when a test advances the
 * manual clock, which makes its timer countable and its reads predictable.
 */
#include "ui/hub/HubSidebar.h"
#include "ui/hub/HubView.h"
#include "ui/hub/HubWindow.h"
#include "ui/hub/HubWindowController.h"
#include "ui/hub/SectionButton.h"
#include "ui/hub/StatusDot.h"

#include "ui/brand/Brand.h"

#include "HubFixture.h"

#include <QAccessible>
#include <QLabel>
#include <QScreen>

namespace vesk {
namespace {

class HubTest : public HubFixture {
  protected:
    // Panes that say which section they are.
    std::unique_ptr<HubWindowController> makeController() {
        // The controller works on the fixture's own objects, so it must go before they do; the
        // tests keep it as a local, which ends before the fixture is torn down.
        return std::make_unique<HubWindowController>(*state, prefs, *watch, [](HubSection section) {
            return new QLabel(HubSections::rawValue(section));
        });
    }
    static QString shownSection(const HubWindowController& hub) {
        // The cast gives null for any pane that is not a label, so this works with controllers
        // from makeController() and not with one built without a pane factory.
        return qobject_cast<QLabel*>(hub.view()->currentPane())->text();
    }
};

TEST_F(HubTest, ShowResolvesTheSectionAndStoresIt) {
    struct Case {
        const char* stored;
        std::optional<HubSection> requested;
        const char* shown;
    };
    const Case cases[] = {
        {"settings", std::nullopt, "settings"},         // the plain "open" lands where the user was
        {"prefs", std::nullopt, "home"},                // a corrupted value lands on Home
        {"", std::nullopt, "home"},                     //
        {"home", HubSection::dictionary, "dictionary"}, // an explicit section wins and is kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Stored before the controller exists, so the value is found as it would be at the start
        // of a session.
        prefs.setHubSection(c.stored);
        auto hub = makeController();
        hub->show(c.requested);
        EXPECT_EQ(shownSection(*hub), c.shown);
        EXPECT_EQ(prefs.hubSection(), c.shown);
        // Read from the store as well as from Prefs, to prove the resolved section is persisted: a
        // stored "prefs" is replaced by "home" and not merely shown as it.
        EXPECT_EQ(store.values.value("hubSection").toString(), c.shown);
    }
}

TEST_F(HubTest, SidebarRowShowsItsSectionAndStoresIt) {
    auto hub = makeController();
    hub->show();
    SectionButton* settings = hub->view()->sidebar()->button(HubSection::settings);
    settings->click();
    EXPECT_EQ(shownSection(*hub), "settings");
    EXPECT_EQ(prefs.hubSection(), "settings");
    EXPECT_TRUE(settings->isChecked());
    EXPECT_FALSE(hub->view()->sidebar()->button(HubSection::home)->isChecked());
    // The next plain opening comes back to it.
    hub->window()->close();
    // No section is passed, so this goes by the value the click stored.
    hub->show();
    EXPECT_EQ(shownSection(*hub), "settings");
}

// What an assistive technology does with a sidebar row: its Toggle action (the one action of a
// checkable row) switches the section like a click, and toggling the row already shown leaves it
// shown.
TEST_F(HubTest, SidebarRowsToggleActionSwitchesTheSectionAsAClickDoes) {
    prefs.setHubSection("home");
    auto hub = makeController();
    hub->show();
    HubSidebar* sidebar = hub->view()->sidebar();
    // A failed ASSERT leaves this lambda and not the test, so the expectations after each call
    // still run.
    auto toggle = [&](HubSection section) {
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(sidebar->button(section));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(QAccessible::Name), HubSections::title(section));
        row->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    // The second pass toggles a row that is already checked. An ordinary checkable button would
    // uncheck itself there and leave no row marked.
    for (int twice = 0; twice < 2; ++twice) {
        toggle(HubSection::settings);
        EXPECT_EQ(shownSection(*hub), "settings");
        EXPECT_TRUE(sidebar->button(HubSection::settings)->isChecked());
        EXPECT_FALSE(sidebar->button(HubSection::home)->isChecked());
    }
}

TEST_F(HubTest, DictionaryAndSettingsWithoutAPaneShowAPlaceholder) {
    // With no pane factory the view has to come up with a pane of its own, and its first label
    // carries the section's title.
    HubWindowController hub(*state, prefs, *watch, nullptr);
    hub.show(HubSection::dictionary);
    ASSERT_NE(hub.view()->currentPane(), nullptr);
    const QList<QLabel*> labels = hub.view()->currentPane()->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.first()->text(), "Dictionary");
}

TEST_F(HubTest, OpeningRefreshesPermissionsRescansAndWatchesWhileShown) {
    auto hub = makeController();
    // Both counts are taken after the controller is built, so the increase below comes from show()
    // and not from the fixture's own setup.
    const int reads = probe.reads;
    const int scans = languages.scansStarted;
    hub->show();
    EXPECT_GT(probe.reads, reads);
    EXPECT_GT(languages.scansStarted, scans);
    EXPECT_TRUE(hub->window()->isVisible());
    EXPECT_TRUE(permissions->isWatching());

    // Opening again keeps one timer.
    languages.finishScan();
    hub->show();
    // A second timer started by the second opening would make this 2.
    EXPECT_EQ(clock.pending(), 1u);

    // A grant made elsewhere shows within one interval.
    probe.grants.accessibility = false;
    clock.advance(Permissions::kWatchInterval);
    EXPECT_FALSE(state->accessibilityGranted());

    // Closing hides the same window and stops the watcher; reopening starts it again.
    HubWindow* window = hub->window();
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(permissions->isWatching());
    // Zero pending shows that the timer is really cancelled, not left running with its result
    // ignored.
    EXPECT_EQ(clock.pending(), 0u);
    hub->show();
    EXPECT_EQ(hub->window(), window);
    EXPECT_TRUE(permissions->isWatching());
}

TEST_F(HubTest, CentredTheFirstTimeThenKeepsWhereTheUserPutIt) {
    auto hub = makeController();
    hub->show();
    HubWindow* window = hub->window();
    EXPECT_GE(window->width(), 820);
    EXPECT_GE(window->height(), 560);
    EXPECT_EQ(window->minimumSize(), QSize(820, 560));
    const QRect available = window->screen()->availableGeometry();
    // Within the frame's margins, which the platform adds once the window is on screen.
    EXPECT_LE((window->frameGeometry().center() - available.center()).manhattanLength(), 8);

    window->move(available.topLeft() + QPoint(40, 30));
    // Read back instead of reusing the requested point, since the platform may place the window a
    // little differently.
    const QPoint moved = window->pos();
    window->close();
    hub->show();
    EXPECT_EQ(window->pos(), moved);
}

TEST_F(HubTest, ClosingOneWindowKeepsTheWatcherForTheOtherStillOpen) {
    // Its address alone identifies the holder; the value plays no part. The same address must be
    // given to hold() and release().
    const int onboarding = 0;
    auto hub = makeController();
    watch->hold(&onboarding);
    hub->show();
    hub->window()->close();
    // The hub has dropped its own hold by now, and the one taken above keeps the timer going until
    // it is released as well.
    EXPECT_TRUE(permissions->isWatching());
    watch->release(&onboarding);
    EXPECT_FALSE(permissions->isWatching());
}

TEST_F(HubTest, StatusDotColours) {
    struct Case {
        Phase phase;
        bool blocked;
        QColor colour;
    };
    // A missing permission outranks the phase: recording gives accentB, but recording while
    // blocked gives danger.
    const Case cases[] = {
        {Phase::idle, false, Brand::accentA()},      {Phase::arming, false, Brand::accentB()},
        {Phase::recording, false, Brand::accentB()}, {Phase::processing, false, Brand::accentA()},
        {Phase::inserting, false, Brand::accentA()}, {Phase::error, false, Brand::danger()},
        {Phase::idle, true, Brand::danger()},        {Phase::recording, true, Brand::danger()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusDot::colourFor(c.phase, c.blocked), c.colour)
            << Phases::rawValue(c.phase).toStdString() << " blocked " << c.blocked;
}

TEST_F(HubTest, SidebarDotTurnsDangerAsSoonAsAPermissionIsMissing) {
    auto hub = makeController();
    hub->show();
    StatusDot* dot = hub->view()->sidebar()->dot();
    EXPECT_EQ(dot->colour(), Brand::accentA());
    grant(true, true, false);
    // The phase has not moved, so the change of colour can only come from the permission.
    EXPECT_EQ(state->phase(), Phase::idle);
    EXPECT_EQ(dot->colour(), Brand::danger());
    grant(true, true, true);
    state->setPhase(Phase::recording);
    EXPECT_EQ(dot->colour(), Brand::accentB());
}

} // namespace
} // namespace vesk
