#include "linux/WaylandLayout.h"
#include "linux/WaylandKeyboard.h"
#include "linux/WaylandSeat.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon-keysyms.h>

using namespace vesk;

// On the Wayland test desktop (scripts/test-session --wayland): the layout a compositor hands out
// is read, and a keyboard with another layout replaces it as soon as it types.
TEST(WaylandLayoutTest, ReadsTheCompositorsLayoutAndFollowsANewOne) {
    ASSERT_TRUE(WaylandSeat::sessionHasWayland()) << "needs scripts/test-session --wayland";
    WaylandSeat seat;
    ASSERT_TRUE(seat.connected()) << seat.problem().toStdString();
    WaylandLayout layout(seat);
    ASSERT_TRUE(layout.known()) << "the compositor sent no layout";

    EXPECT_FALSE(layout.has(XKB_KEY_eng)) << "the layout had the character before";
    // Our own virtual keyboard's layout holds the characters it types, and the compositor hands
    // it to every client.
    WaylandKeyboard keyboard(seat);
    ASSERT_TRUE(keyboard.type(QStringLiteral("ŋ")).written);
    QElapsedTimer waited;
    waited.start();
    while (!layout.has(XKB_KEY_eng) && waited.elapsed() < 3000) {
        seat.roundtrip();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(layout.has(XKB_KEY_eng));
    EXPECT_FALSE(layout.has(0x0101f642)) << "an emoji the layout has no key for";
}
