/*
 * Puts the tray icon's controller through changes of phase, permissions, language pin and waiting
 * update, and checks its tint, tooltip, badge and menu. SetUp builds a new controller over the
 * fixture's state, preferences and recording objects, which the tests then share with it. A test
 * either changes one of those objects and reads the controller, or triggers a menu action and
 * reads the object it should have reached. Checks and enabled states are read through openMenu(),
 * which has the controller set them first.
 */
#include "ui/tray/StatusItemController.h"

#include "UiFixture.h"
#include "ui/brand/Brand.h"

#include <QAction>
#include <QApplication>
#include <QImage>

namespace vesk {
namespace {

class StatusItemTest : public UiFixture {
  protected:
    void SetUp() override {
        // This override calls no base SetUp, and it dereferences state and prefs, so the fixture
        // must have made both by the time it is constructed.
        item = std::make_unique<StatusItemController>(*state, *prefs, hub, updates, actions);
    }

    // Opens the menu as the tray does (the titles are set then) and lists what it shows:
    // separators as "--", checked items with "[x] ", disabled ones with "(off) ".
    QStringList openMenu() {
        // Emitting the signal runs the controller's handlers without popping up a window, so the
        // actions are read as a user would find them on opening.
        emit item->menu().aboutToShow();
        QStringList shown;
        for (const QAction* action : item->menu().actions()) {
            if (action->isSeparator()) {
                shown << QStringLiteral("--");
                continue;
            }
            QString text = action->text();
            if (action->isChecked())
                text.prepend(QStringLiteral("[x] "));
            // Prepended after the check mark, so an item that is both reads "(off) [x] Show bar",
            // in that order.
            if (!action->isEnabled())
                text.prepend(QStringLiteral("(off) "));
            shown << text;
        }
        return shown;
    }

    // Compares the bare title, without the prefixes openMenu() adds, and takes it as it stands
    // now: a retitled item is found only under its new title. The menu isn't reopened here.
    void choose(const QString& title) {
        for (QAction* candidate : item->menu().actions()) {
            if (candidate->text() == title) {
                candidate->trigger();
                return;
            }
        }
        // Not fatal: the test goes on, but a misspelt or missing title is still reported instead
        // of passing as a click without effect.
        ADD_FAILURE() << "no menu item " << title.toStdString();
    }

    // Whether the drawn icon carries `colour` somewhere.
    bool iconShows(const QColor& colour) const {
        const QImage image = item->icon().pixmap(48, 48).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Only fully opaque pixels count, since the smoothed edges of a shape blend with
                // what lies behind them. One exact match is enough.
                if (pixel.alpha() == 255 && pixel.rgb() == colour.rgb())
                    return true;
            }
        return false;
    }

    // Belongs to the derived class, so it is destroyed before the fixture's members it was built
    // over.
    std::unique_ptr<StatusItemController> item;
};

TEST_F(StatusItemTest, PhaseColoursTheGlyphAndSaysWhatHappens) {
    struct Case {
        const char* name;
        std::function<void(AppState&)> reach;
        // Without a value the glyph has no tint and is drawn in the palette's ink.
        std::optional<QColor> tint;
        QString toolTip;
    };
    const std::vector<Case> cases = {
        {"idle", [](AppState& s) { s.setPhase(Phase::idle); }, std::nullopt, Brand::tooltip()},
        {"arming", [](AppState& s) { s.setPhase(Phase::arming); }, Brand::accentB(),
         "Vesk is listening"},
        {"recording", [](AppState& s) { s.setPhase(Phase::recording); }, Brand::accentB(),
         "Vesk is listening"},
        {"processing", [](AppState& s) { s.setPhase(Phase::processing); }, Brand::accentA(),
         "Vesk is writing"},
        {"inserting", [](AppState& s) { s.setPhase(Phase::inserting); }, Brand::accentA(),
         "Vesk is writing"},
        {"failure", [](AppState& s) { s.fail("The microphone is busy."); }, Brand::danger(),
         "The microphone is busy."},
        {"error without a message",
         [](AppState& s) {
             // The case before leaves a failure with its own message. Passing through idle and
             // then setting the bare phase reaches an error without one, where the general tooltip
             // is expected.
             s.setPhase(Phase::idle);
             s.setPhase(Phase::error);
         },
         Brand::danger(), "Vesk needs attention"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases act on the same state, one after another, so their order matters.
        c.reach(*state);
        EXPECT_EQ(item->tint(), c.tint);
        EXPECT_EQ(item->toolTip(), c.toolTip);
        EXPECT_TRUE(iconShows(c.tint.value_or(Brand::glyphInk(QApplication::palette()))));
    }
}

TEST_F(StatusItemTest, MissingPermissionWhileIdleTurnsTheGlyphRedAtTheNextRefresh) {
    permissions.grants.microphone = false;
    state->refreshPermissions();
    EXPECT_EQ(item->tint(), Brand::danger());
    EXPECT_EQ(item->toolTip(), AppState::grantMicrophoneMessage());
    EXPECT_TRUE(iconShows(Brand::danger()));

    // A dictation under way shows its own phase; back to idle the missing permission shows.
    state->setPhase(Phase::recording);
    EXPECT_EQ(item->tint(), Brand::accentB());
    // Granted while recording still decides the colour, so the return to idle finds nothing
    // missing and the tint goes away.
    permissions.grants.microphone = true;
    state->refreshPermissions();
    state->setPhase(Phase::idle);
    EXPECT_EQ(item->tint(), std::nullopt);
}

TEST_F(StatusItemTest, MenuListsItsItemsInOrderWithTitlesChecksAndStatesSetOnOpening) {
    // Compares the whole list, so an item added, moved or renamed has to be entered here too.
    // Follow Settings is checked because no language is pinned yet.
    EXPECT_EQ(openMenu(), QStringList({"Open Hub", "Paste last transcript", "Show bar", "--",
                                       "Dictionary…", "Settings…", "--", "(off) Double-hold writes",
                                       "[x] Follow Settings", "Spanish (ES)", "English (EN)", "--",
                                       "(off) Check for Updates…", "--", "Quit Vesk"}));
}

TEST_F(StatusItemTest, PinnedLanguageAndAlwaysShownBarAreCheckedWhenTheMenuOpensAgain) {
    // The first argument enables the update command, the second names a waiting version; here
    // there is none, so the title stays the plain one.
    updates.set(true, std::nullopt);
    choose("Spanish (ES)");
    EXPECT_EQ(state->sessionPin(), QStringLiteral("es"));
    prefs->setShowBarAlways(true);
    QStringList shown = openMenu();
    EXPECT_TRUE(shown.contains("[x] Spanish (ES)"));
    // contains() compares whole entries, so the bare title also proves that the item is no longer
    // checked.
    EXPECT_TRUE(shown.contains("Follow Settings"));
    EXPECT_TRUE(shown.contains("[x] Show bar"));
    EXPECT_TRUE(shown.contains("Check for Updates…"));

    choose("English (EN)");
    EXPECT_EQ(state->sessionPin(), QStringLiteral("en"));
    // The bar's own click changes the pin too: the menu shows it at the next opening.
    state->setSessionPin(std::nullopt);
    shown = openMenu();
    EXPECT_TRUE(shown.contains("[x] Follow Settings"));
    EXPECT_TRUE(shown.contains("English (EN)"));
    // Pins a language again first, so that Follow Settings has a pin to clear.
    choose("English (EN)");
    choose("Follow Settings");
    EXPECT_EQ(state->sessionPin(), std::nullopt);
}

TEST_F(StatusItemTest, ItemsOpenTheHubPasteToggleTheBarAndQuit) {
    openMenu();
    choose("Open Hub");
    choose("Dictionary…");
    choose("Settings…");
    // Open Hub names no section, hence the empty first entry.
    EXPECT_EQ(hub.requests, (std::vector<std::optional<HubSection>>{
                                std::nullopt, HubSection::dictionary, HubSection::settings}));

    choose("Show bar");
    EXPECT_TRUE(prefs->showBarAlways());
    choose("Show bar");
    EXPECT_FALSE(prefs->showBarAlways());

    choose("Paste last transcript");
    choose("Quit Vesk");
    // The log holds the calls of the whole test, so this also shows that the earlier choices
    // reached neither action.
    EXPECT_EQ(actions.calls, QStringList({"paste", "quit"}));
}

// Without a tray the bar stays up: its menu says so, whatever was chosen, and follows the choice
// again once the tray is back.
TEST_F(StatusItemTest, ShowBarIsCheckedAndFixedWhileTheBarIsKeptShown) {
    item->setBarKeptShown(true);
    EXPECT_TRUE(openMenu().contains("(off) [x] Show bar"));
    // The forced check is display only: the stored preference keeps its value.
    EXPECT_FALSE(prefs->showBarAlways());

    item->setBarKeptShown(false);
    EXPECT_TRUE(openMenu().contains("Show bar"));
    // With the preference now on, fixing and releasing the item must bring back a checked one,
    // where the release above gave an unchecked one.
    prefs->setShowBarAlways(true);
    item->setBarKeptShown(true);
    item->setBarKeptShown(false);
    EXPECT_TRUE(openMenu().contains("[x] Show bar"));
}

TEST_F(StatusItemTest, WaitingUpdateBadgesTheGlyphAndRetitlesTheCommand) {
    updates.set(true, QStringLiteral("1.4.0"));
    EXPECT_TRUE(item->badge());
    QStringList shown = openMenu();
    EXPECT_TRUE(shown.contains("Update to 1.4.0…"));
    choose("Update to 1.4.0…");
    // Under its new title the command still asks for a check, and just once.
    EXPECT_EQ(updates.checks, 1);

    updates.set(false, std::nullopt);
    EXPECT_FALSE(item->badge());
    EXPECT_TRUE(openMenu().contains("(off) Check for Updates…"));
}

} // namespace
} // namespace vesk
