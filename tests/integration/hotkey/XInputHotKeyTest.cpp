#include "fakes/ManualClock.h"
#include "hotkey/HotKeyCenter.h"
#include "hotkey/KeyCodes.h"
#include "linux/XInputKeySource.h"
#include "platform/QtScheduler.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <functional>
#include <vector>

using namespace vesk;

namespace {

// Runs the Qt event loop until `done` holds or five seconds pass.
bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// A second X client that presses keys through XTest, by keycode (names would depend on the
// layout). Releases what it pressed, so a failing test leaves no key stuck on the server.
class FakeKeyboard {
  public:
    FakeKeyboard() : display_(XOpenDisplay(nullptr)) {}
    ~FakeKeyboard() {
        if (!display_)
            return;
        for (unsigned keycode : held_)
            XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
        XCloseDisplay(display_);
    }
    bool usable() const {
        int event = 0, error = 0, major = 0, minor = 0;
        return display_ && XTestQueryExtension(display_, &event, &error, &major, &minor);
    }
    void key(unsigned keycode, bool down) {
        XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
        XFlush(display_);
        if (down)
            held_.push_back(keycode);
        else
            std::erase(held_, keycode);
    }

  private:
    Display* display_;
    std::vector<unsigned> held_;
};

} // namespace

TEST(XInputHotKey, HoldingRightAltThroughXTestIsAPressThenARelease) {
    if (!testenv::hasDisplay())
        GTEST_SKIP() << "no X display";
    FakeKeyboard keyboard;
    ASSERT_TRUE(keyboard.usable()) << "the X display has no XTest";

    // The X connection runs on Qt's event loop; the hotkey's timing runs on a manual clock, so
    // the pending window is checked by advancing it rather than by measuring real time.
    QtScheduler scheduler;
    ManualClock clock;
    XInputKeySource keys(scheduler);
    std::vector<std::pair<int, bool>> seen;
    QObject::connect(&keys, &KeyEventSource::keyChanged,
                     [&](int keycode, bool down) { seen.emplace_back(keycode, down); });
    HotKeyCenter center(keys, clock);
    std::vector<HotKeyRhythm> presses;
    int releases = 0;
    QObject::connect(&center, &HotKeyCenter::pressed, [&](HotKeyRole role, HotKeyRhythm rhythm) {
        EXPECT_EQ(role, HotKeyRole::hold);
        presses.push_back(rhythm);
    });
    QObject::connect(&center, &HotKeyCenter::released, [&](HotKeyRole) { ++releases; });
    ASSERT_TRUE(center.start()) << keys.problem().toStdString();

    keyboard.key(vesk::KeyCode::rightAlt, true);
    ASSERT_TRUE(waitFor([&] { return !seen.empty(); })) << "the key press never arrived";
    EXPECT_TRUE(presses.empty()) << "a plain hold is reported only after its pending window";
    clock.advance(HoldRhythm::kPendingWindow);
    EXPECT_EQ(presses, std::vector<HotKeyRhythm>{HotKeyRhythm::hold});
    EXPECT_TRUE(center.holdDown());
    EXPECT_EQ(releases, 0);

    keyboard.key(vesk::KeyCode::rightAlt, false);
    ASSERT_TRUE(waitFor([&] { return releases == 1; })) << "no release reported";
    EXPECT_EQ(presses.size(), 1u);
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{vesk::KeyCode::rightAlt, true},
                                                       {vesk::KeyCode::rightAlt, false}}));
    center.stop();
}
