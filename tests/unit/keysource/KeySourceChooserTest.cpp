#include "linux/KeySourceChooser.h"

#include <gtest/gtest.h>

using namespace vesk::KeySourceChooser;

TEST(KeySourceChooser, PrefersXInputOnlyOnAnUsableX11Session) {
    struct Row {
        Facts facts;
        Kind kind;
        const char* reasonMentions;
    };
    // XInput needs an X11 display that opens and version 2.1 or newer, so 2.0 falls back to evdev.
    // A wayland session type, or true in the second field, rules it out even where the display
    // offers 2.2. On a usable X11 session XInput wins over a portal. Rows that stop early leave
    // the portal fact at its default.
    const Row rows[] = {
        {{"x11", false, ":0", true, 2, 4}, Kind::xinput, "XInput 2.4"},
        {{"", false, ":99", true, 2, 1}, Kind::xinput, ":99"},
        {{"x11", false, ":0", true, 2, 0}, Kind::evdev, "no XInput 2.1"},
        {{"x11", false, ":0", true, 0, 0}, Kind::evdev, "no XInput 2.1"},
        {{"x11", false, ":0", false, 0, 0}, Kind::evdev, "cannot be opened"},
        {{"tty", false, "", false, 0, 0}, Kind::evdev, "DISPLAY is not set"},
        {{"wayland", false, ":0", true, 2, 2}, Kind::evdev, "without a GlobalShortcuts portal"},
        {{"", true, ":1", true, 2, 2}, Kind::evdev, "vesk --bind"},
        {{"wayland", true, "", false, 0, 0, true}, Kind::portal, "GlobalShortcuts portal"},
        {{"", true, ":1", true, 2, 2, true}, Kind::portal, "GlobalShortcuts portal"},
        {{"x11", false, ":0", true, 2, 4, true}, Kind::xinput, "XInput 2.4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reasonMentions);
        const Decision decision = decide(row.facts);
        EXPECT_EQ(decision.kind, row.kind);
        EXPECT_TRUE(decision.reason.contains(QLatin1String(row.reasonMentions)))
            << decision.reason.toStdString();
    }
}
