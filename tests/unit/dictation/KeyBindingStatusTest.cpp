/*
 * Checks the status line that tells the user how to dictate, as the desktop's answer about the key
 * binding changes. The tests set that answer on a fake key source, announce it or try to arm, and
 * read the text back from the shared state. While a dictation is listening, a binding change
 * leaves the line alone.
 */
#include "DictationFixture.h"

#include "hotkey/KeyCodes.h"

namespace vesk {
namespace {

using KeyBindingStatusTest = DictationFixture;

TEST_F(KeyBindingStatusTest, ReadyLineNamesTheKeyTheDesktopBoundAndWhetherItToggles) {
    struct Row {
        const char* trigger;
        bool toggles;
        const char* failure;
        const char* bindDesktop;
        const char* status;
        // The keys reach Vesk all the same (the desktop binds them to Vesk's command line).
        bool reachVesk = false;
    };
    const Row rows[] = {
        {"", false, "", "", "Ready. Hold Right Alt."},
        {"F13", false, "", "", "Ready. Hold F13."},
        {"Pause", true, "", "", "Ready. Press Pause to start, and again to finish."},
        {"Pause", false, "the desktop's shortcut dialog was cancelled", "gnome",
         "Bind a key to dictate: run \u201cvesk --bind gnome\u201d."},
        {"Pause", false, "the desktop refused the shortcuts (response 2)", "sway",
         "Ready. Hold Right Alt.", true},
        {"", false, "", "", "Ready. Hold Right Alt."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        arming.suggestBinding(row.bindDesktop);
        keys.trigger = row.trigger;
        keys.togglesOnly = row.toggles;
        keys.failure = row.failure;
        // The grant is refused only for a failed binding whose keys do not reach Vesk. The gnome
        // row therefore ends in the bind hint, while the sway row fails too but keeps the plain
        // ready line.
        probe.grants.accessibility = row.failure[0] == '\0' || row.reachVesk;
        state.refreshPermissions();
        keys.changeBinding();
        EXPECT_EQ(state.status(), row.status);
    }
}

TEST_F(KeyBindingStatusTest, NoKeySourceOnWaylandSaysHowToBindOne) {
    FakeKeySource none;
    none.canStart = false;
    // A second center and arming report into the fixture's state, so the hint read below comes
    // from a source that cannot start.
    HotKeyCenter center{none, clock};
    HotKeyArming unarmed{center, controller, state, prefs, clock};
    unarmed.suggestBinding("sway");
    unarmed.armWithRetry();
    EXPECT_EQ(state.status(), "Bind a key to dictate: run \u201cvesk --bind sway\u201d.");
    unarmed.shutdown();
}

TEST_F(KeyBindingStatusTest, ABindingChangeMidDictationLeavesItsStatusAlone) {
    keys.press(KeyCode::rightAlt);
    at(300);
    ASSERT_EQ(state.status(), "Listening…");
    keys.trigger = "F13";
    keys.changeBinding();
    EXPECT_EQ(state.status(), "Listening…");
    keys.release(KeyCode::rightAlt);
}

} // namespace
} // namespace vesk
