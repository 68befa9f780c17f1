/*
 * Checks two schedulers that take a delay and a task and return a handle for cancel. In
 * ManualClock time moves when a test calls advance, so deadlines can be checked without waiting.
 * QtScheduler runs on real time, so its test has to process events until the task has run.
 */
#include "fakes/ManualClock.h"
#include "platform/QtScheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <vector>

using namespace vesk;

using namespace std::chrono_literals;
using vesk::ManualClock;

namespace {
// The clock's time in seconds, as the expectations are written.
double seconds(const ManualClock& clock) {
    return std::chrono::duration<double>(clock.now()).count();
}
} // namespace

TEST(ManualClock, RunsDueTasksInDueOrderAtTheirOwnTime) {
    ManualClock clock;
    std::vector<std::pair<int, double>> ran;
    clock.schedule(280ms, [&] { ran.push_back({2, seconds(clock)}); });
    // Scheduled after the 280 ms task but due before it. The next task shares this deadline and
    // must run second, in the order of scheduling.
    clock.schedule(220ms, [&] { ran.push_back({1, seconds(clock)}); });
    clock.schedule(220ms, [&] { ran.push_back({11, seconds(clock)}); });
    clock.advance(100ms);
    EXPECT_TRUE(ran.empty());
    clock.advance(120ms); // 0.1 + 0.12 lands on the 0.22 s deadline despite rounding
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(ran[0].first, 1);
    EXPECT_EQ(ran[1].first, 11);
    EXPECT_DOUBLE_EQ(ran[0].second, 0.22);
    // Takes the clock from 0.22 s to 1.22 s, yet the task must see 0.28 s, its own deadline.
    clock.advance(1s);
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_DOUBLE_EQ(ran[2].second, 0.28);
    EXPECT_DOUBLE_EQ(seconds(clock), 1.22);
}

TEST(ManualClock, TasksScheduledWhileAdvancingRunWhenDueAndCancelWorks) {
    ManualClock clock;
    int chained = 0;
    // The inner task is scheduled at 100 ms and so falls due at 200 ms, within the single 250 ms
    // advance.
    clock.schedule(100ms, [&] { clock.schedule(100ms, [&] { ++chained; }); });
    const auto dropped = clock.schedule(150ms, [&] { chained += 100; });
    clock.cancel(dropped);
    clock.cancel(dropped); // twice is harmless
    clock.advance(250ms);
    EXPECT_EQ(chained, 1);
    EXPECT_EQ(clock.pending(), 0u);
}

TEST(ManualClock, DropsTaskWhoseContextIsGone) {
    ManualClock clock;
    bool ran = false;
    auto* owner = new QObject;
    clock.schedule(
        1s, [&] { ran = true; }, owner);
    delete owner;
    clock.advance(2s);
    EXPECT_FALSE(ran);
}

TEST(QtScheduler, RunsAfterTheDelayAndHonoursCancel) {
    vesk::QtScheduler scheduler;
    bool ran = false, cancelled = false;
    scheduler.schedule(10ms, [&] { ran = true; });
    scheduler.cancel(scheduler.schedule(10ms, [&] { cancelled = true; }));
    QElapsedTimer waited;
    waited.start();
    // The 5 s limit makes a task that never runs fail the test.
    while (!ran && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(cancelled);
}
