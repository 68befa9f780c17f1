#include "app/QuitSignals.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <gtest/gtest.h>

#include <csignal>

namespace vesk {
namespace {

// SIGTERM and SIGINT reach the main loop as a call, so Vesk can clean up instead of dying.
TEST(QuitSignalsTest, TermAndIntArriveOnTheMainLoop) {
    std::vector<int> received;
    {
        QuitSignals watcher([&](int signal) { received.push_back(signal); });
        ASSERT_TRUE(watcher.isWatching());
        std::raise(SIGTERM);
        std::raise(SIGINT);
        for (int i = 0; i < 100 && received.size() < 2; ++i)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT}));

    // Once it is gone the previous handlers are back, and a new one can watch again.
    struct sigaction current = {};
    ::sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
    QuitSignals again([](int) {});
    EXPECT_TRUE(again.isWatching());
}

} // namespace
} // namespace vesk
