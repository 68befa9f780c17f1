/*
 * Tests how raw key presses and releases become hold and hands-free gestures, without real time or
 * a real keyboard. The fixture feeds a fake key source, moves a manual clock, and logs the
 * center's press and release signals with their times, so a test compares the whole log, including
 * what must be absent. A table of timelines covers the timing rules; the single tests cover
 * starting and stopping, the desktop's binding, pending timers and key names. Where no hold key is
 * set, the tests rely on right Alt being the default.
 */
#include "hotkey/HotKeyCenter.h"
#include "fakes/FakeKeySource.h"
#include "fakes/ManualClock.h"
#include "hotkey/KeyCodes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace vesk;
using namespace std::chrono_literals;

namespace {

constexpr int kQ = 16 + KeyCode::offset; // a letter key: AltGr+Q types @ on Spanish layouts

struct Step {
    double at;
    int key;
    bool down;
};

// Builds a center on a fake keyboard and a manual clock, and logs what it reports with the
// time it was reported.
class HotKeyCenterTest : public ::testing::Test {
  protected:
    HotKeyCenterTest() {
        QObject::connect(
            center.get(), &HotKeyCenter::pressed, [this](HotKeyRole role, HotKeyRhythm rhythm) {
                // A normal rhythm adds nothing to the line, so "0.22 press hold" is a plain hold
                // and only a double-hold gets a suffix.
                log.push_back(stamp() + " press " +
                              (role == HotKeyRole::hold ? "hold" : "handsFree") +
                              (rhythm == HotKeyRhythm::doubleHold ? " doubleHold" : ""));
            });
        QObject::connect(center.get(), &HotKeyCenter::released, [this](HotKeyRole role) {
            log.push_back(stamp() + " release " +
                          (role == HotKeyRole::hold ? "hold" : "handsFree"));
        });
    }

    std::string stamp() const {
        char text[16];
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(clock.now().count()) / 1000);
        return text;
    }

    // The tables give times in seconds.
    static Duration at(double seconds) {
        // Rounds because decimals such as 0.82 have no exact double; cutting off could put an
        // event one millisecond early, which would matter in the rows that test the edge of a
        // window.
        return std::chrono::round<Duration>(std::chrono::duration<double>(seconds));
    }

    // Moves to each step's absolute time before sending its key, so timers due in between fire
    // first. For steps at 0 and 1.0 the hold is reported at 0.22, during the second advance. Steps
    // must be in time order, and until must not lie before the last one; it lets timers started by
    // that step run out.
    void play(const std::vector<Step>& steps, double until) {
        for (const Step& step : steps) {
            clock.advance(at(step.at) - clock.now());
            step.down ? keys.press(step.key) : keys.release(step.key);
        }
        clock.advance(at(until) - clock.now());
    }

    ManualClock clock;
    FakeKeySource keys;
    // Declared after the clock and the keys because the center is built on both and must be
    // destroyed before them. It is a pointer so that a test can destroy it while the clock lives
    // on.
    std::unique_ptr<HotKeyCenter> center = std::make_unique<HotKeyCenter>(keys, clock);
    std::vector<std::string> log;
};

struct Timeline {
    const char* name;
    HotKeyChoice hold;
    HotKeyChoice handsFree;
    std::vector<Step> steps;
    std::vector<std::string> reported;
};

// GoogleTest finds this overload by argument lookup and prints the row's name for the parameter
// instead of its raw bytes.
void PrintTo(const Timeline& timeline, std::ostream* out) {
    *out << timeline.name;
}

constexpr int RA = KeyCode::rightAlt;

// Two windows shape the hold rows. A press is reported once the key has been down for 0.22 s; a
// release before that is a tap. A press at most 0.28 s after a tap's release is a double-hold,
// reported at once: 0.82 to 1.10 still counts, while 0.10 to 0.39 is 0.29 and waits its own 0.22,
// giving 0.61. A double-hold leaves no tap behind, so the third press at 0.6 is reported at 0.82.
// A typed key cancels a press that is still waiting, but not one already reported.
const Timeline kTimelines[] = {
    {"plain hold reports after the pending window",
     HotKeyChoice::rightOption,
     HotKeyChoice::none,
     {{0, RA, true}, {1.0, RA, false}},
     {"0.22 press hold", "1.00 release hold"}},
    {"tap then quick press is a double-hold at once",
     HotKeyChoice::rightOption,
     HotKeyChoice::none,
     {{0, RA, true}, {0.1, RA, false}, {0.3, RA, true}, {1.0, RA, false}},
     {"0.30 press hold doubleHold", "1.00 release hold"}},
    {"gap of exactly the second-tap window still counts",
     HotKeyChoice::rightOption,
     HotKeyChoice::none,
     {{0.7, RA, true}, {0.82, RA, false}, {1.1, RA, true}, {1.5, RA, false}},
     {"1.10 press hold doubleHold", "1.50 release hold"}},
    {"second press just too late waits again",
     HotKeyChoice::rightOption,
     HotKeyChoice::none,
     {{0, RA, true}, {0.1, RA, false}, {0.39, RA, true}, {1.0, RA, false}},
     {"0.61 press hold", "1.00 release hold"}},
    {"slow second press is a plain hold",
     HotKeyChoice::rightOption,
     HotKeyChoice::none,
     {{0, RA, true}, {0.1, RA, false}, {0.5, RA, true}, {1.0, RA, false}},
     {"0.72 press hold", "1.00 release hold"}},
    {"a lone tap reports nothing",
     HotKeyChoice::rightOption,
     HotKeyChoice::none,
     {{0, RA, true}, {0.1, RA, false}},
     {}},
    {"release at 0.21 is a tap that a quick press turns into a double-hold",
     HotKeyChoice::rightOption,
     HotKeyChoice::none,
     {{0, RA, true}, {0.21, RA, false}, {0.45, RA, true}},
     {"0.45 press hold doubleHold"}},
    {"release at 0.23 ends the hold reported at 0.22",
     HotKeyChoice::rightOption,
     HotKeyChoice::none,
     {{0, RA, true}, {0.23, RA, false}},
     {"0.22 press hold", "0.23 release hold"}},
    {"after a double-hold a third quick press starts a fresh wait",
     HotKeyChoice::rightOption,
     HotKeyChoice::none,
     {{0, RA, true}, {0.1, RA, false}, {0.3, RA, true}, {0.5, RA, false}, {0.6, RA, true}},
     {"0.30 press hold doubleHold", "0.50 release hold", "0.82 press hold"}},
    {"repeated key-downs neither restart nor double the press",
     HotKeyChoice::rightOption,
     HotKeyChoice::none,
     {{0, RA, true}, {0.1, RA, true}, {0.3, RA, true}, {1.0, RA, false}},
     {"0.22 press hold", "1.00 release hold"}},
    {"AltGr chord: a typed key in the pending window cancels the hold",
     HotKeyChoice::rightOption,
     HotKeyChoice::none,
     {{0, RA, true}, {0.05, kQ, true}, {0.08, kQ, false}, {0.6, RA, false}},
     {}},
    {"AltGr chord leaves no tap behind",
     HotKeyChoice::rightOption,
     HotKeyChoice::none,
     {{0, RA, true},
      {0.05, kQ, true},
      {0.08, kQ, false},
      {0.1, RA, false},
      {0.2, RA, true},
      {1.0, RA, false}},
     {"0.42 press hold", "1.00 release hold"}},
    {"a typed key during a reported hold does not end it",
     HotKeyChoice::rightOption,
     HotKeyChoice::none,
     {{0, RA, true}, {0.5, kQ, true}, {0.6, kQ, false}, {1.0, RA, false}},
     {"0.22 press hold", "1.00 release hold"}},
    {"other modifiers around the hold key change nothing",
     HotKeyChoice::rightOption,
     HotKeyChoice::none,
     {{0, KeyCode::leftShift, true},
      {0.1, RA, true},
      {0.2, KeyCode::leftShift, false},
      {0.5, KeyCode::leftCtrl, true},
      {0.6, KeyCode::leftCtrl, false},
      {1.0, RA, false}},
     {"0.32 press hold", "1.00 release hold"}},
    {"Right Alt does not count for a Left Alt hold key",
     HotKeyChoice::leftOption,
     HotKeyChoice::none,
     {{0, RA, true}, {1.0, RA, false}},
     {}},
    {"Fn works by its keycode",
     HotKeyChoice::fn,
     HotKeyChoice::none,
     {{0, KeyCode::fn, true}, {1.0, KeyCode::fn, false}},
     {"0.22 press hold", "1.00 release hold"}},
    {"hands-free key presses report at once, releases never",
     HotKeyChoice::none,
     HotKeyChoice::rightControl,
     {{0, KeyCode::rightCtrl, true},
      {0.1, KeyCode::rightCtrl, false},
      {0.2, RA, true},
      {0.9, RA, false},
      {2.0, KeyCode::rightCtrl, true},
      {2.0, KeyCode::rightCtrl, true},
      {2.1, KeyCode::rightCtrl, false}},
     {"0.00 press handsFree", "2.00 press handsFree"}},
    {"hands-free beside a hold key: each keeps its role",
     HotKeyChoice::rightOption,
     HotKeyChoice::rightShift,
     {{0, RA, true},
      {0.5, KeyCode::rightShift, true},
      {0.6, KeyCode::rightShift, false},
      {1.0, RA, false}},
     {"0.22 press hold", "0.50 press handsFree", "1.00 release hold"}},
    {"hands-free key equal to the hold key: the hold role wins",
     HotKeyChoice::rightOption,
     HotKeyChoice::rightOption,
     {{0, RA, true}, {1.0, RA, false}},
     {"0.22 press hold", "1.00 release hold"}},
};

class HotKeyTimeline : public HotKeyCenterTest, public ::testing::WithParamInterface<Timeline> {};

TEST_P(HotKeyTimeline, ReportsExactlyTheseGestures) {
    const Timeline& timeline = GetParam();
    center->setHoldKey(timeline.hold);
    center->setHandsFreeKey(timeline.handsFree);
    ASSERT_TRUE(center->start());
    // 3.0 lies more than 0.22 s after the last step of each row, so a late or extra report would
    // still reach the log.
    play(timeline.steps, 3.0);
    EXPECT_EQ(log, timeline.reported);
}

INSTANTIATE_TEST_SUITE_P(Gestures, HotKeyTimeline, ::testing::ValuesIn(kTimelines),
                         [](const auto& info) {
                             std::string name;
                             // Test names may hold only letters, digits and underscores, so "plain
                             // hold" becomes "plain_hold". Two rows whose names differ only in
                             // punctuation would collide. The cast keeps isalnum() defined for
                             // negative chars.
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST_F(HotKeyCenterTest, ResetWhileWaitingCancelsThePendingPress) {
    ASSERT_TRUE(center->start());
    keys.press(RA);
    clock.advance(100ms);
    center->resetRhythm();
    // The timer has to be gone from the clock, not merely ignored when it fires.
    EXPECT_EQ(clock.pending(), 0u);
    clock.advance(1s);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(center->rhythm().isPending());
}

TEST_F(HotKeyCenterTest, StartsOnceAndStopsListening) {
    keys.canStart = false;
    EXPECT_FALSE(center->start());
    EXPECT_FALSE(center->isRunning());
    keys.press(RA);
    clock.advance(1s);
    EXPECT_TRUE(log.empty()) << "a center that failed to start must not listen";
    keys.release(RA);

    keys.canStart = true;
    EXPECT_TRUE(center->start());
    EXPECT_TRUE(center->start());
    EXPECT_EQ(keys.opened, 1);
    // The failed start above has already moved the clock to 1.0 s, which is where these steps
    // begin.
    play({{1.0, RA, true}, {1.1, RA, false}, {1.2, RA, true}, {1.5, RA, false}}, 2.0);
    EXPECT_EQ(log, (std::vector<std::string>{"1.20 press hold doubleHold", "1.50 release hold"}))
        << "listening twice would report every gesture twice";

    keys.press(RA);
    // Stopping while a press is still waiting drops it and forgets that the key is down; otherwise
    // the clock would report a hold 0.22 s later.
    center->stop();
    EXPECT_FALSE(center->isRunning());
    EXPECT_FALSE(keys.isRunning());
    EXPECT_FALSE(center->holdDown());
    clock.advance(1s);
    keys.release(RA);
    keys.press(RA);
    clock.advance(1s);
    EXPECT_EQ(log.size(), 2u);
}

// Keys reach Vesk only once the desktop bound them: a source that started but waits for the
// desktop's answer, or was refused, does not count; each change is told.
TEST_F(HotKeyCenterTest, ListensOnlyOnceTheDesktopBoundTheKeys) {
    int told = 0;
    QObject::connect(center.get(), &HotKeyCenter::listeningChanged, [&] { ++told; });
    keys.pending = true;
    ASSERT_TRUE(center->start());
    EXPECT_FALSE(center->listening());
    // The start is told even though listening() stays false while the answer is pending.
    EXPECT_EQ(told, 1);
    keys.pending = false;
    keys.changeBinding();
    EXPECT_TRUE(center->listening());
    EXPECT_EQ(told, 2);
    keys.failure = "the desktop refused the shortcuts (response 2)";
    keys.changeBinding();
    EXPECT_FALSE(center->listening());
    keys.failure.clear();
    keys.changeBinding();
    EXPECT_TRUE(center->listening());
    center->stop();
    EXPECT_FALSE(center->listening());
    // One each for the start, the binding, the refusal, the new binding and the stop.
    EXPECT_EQ(told, 5);
}

TEST_F(HotKeyCenterTest, PendingTimerOutlivingTheCenterDoesNothing) {
    ASSERT_TRUE(center->start());
    keys.press(RA);
    // The press was still waiting when the center went. The clock belongs to the fixture and runs
    // on past 0.22 s, so a timer left in it must not touch the destroyed center.
    center.reset();
    clock.advance(1s);
    EXPECT_TRUE(log.empty());
}

TEST_F(HotKeyCenterTest, TellsTheSourceItsKeysAndNamesTheKeysTheDesktopBound) {
    center->setHoldKey(HotKeyChoice::rightOption);
    center->setHandsFreeKey(HotKeyChoice::rightControl);
    EXPECT_EQ(keys.wanted, (WantedKeys{KeyCode::rightAlt, KeyCode::rightCtrl}));
    EXPECT_EQ(center->holdKeyTitle(), "Right Alt");
    center->setHandsFreeKey(HotKeyChoice::rightOption);
    EXPECT_EQ(keys.wanted, (WantedKeys{KeyCode::rightAlt, std::nullopt}))
        << "one key cannot serve both roles: the hold role wins";

    int changes = 0;
    QObject::connect(center.get(), &HotKeyCenter::keyBindingChanged, [&] { ++changes; });
    keys.trigger = "Pause";
    keys.togglesOnly = true;
    keys.changeBinding();
    EXPECT_EQ(changes, 1);
    // The key the desktop bound replaces the title of the chosen key, which is still right Alt.
    EXPECT_EQ(center->holdKeyTitle(), "Pause");
    EXPECT_TRUE(center->holdToggles());
}

} // namespace
