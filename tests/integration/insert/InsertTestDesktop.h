#pragma once

#include "linux/LinuxInsertionBackend.h"
#include "support/TestEnvironment.h"

#include "fakes/ManualClock.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

#include <memory>

// The inserter's Linux backend on the test desktop, its clipboard restore and key emptying
// driven by a manual clock. Outside scripts/test-session the tests skip; inside it, a missing
// part of the desktop fails them.
class InsertTestDesktop : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testenv::inTestDesktop())
            GTEST_SKIP() << "needs the test desktop (scripts/test-session)";
        ASSERT_TRUE(testenv::hasDisplay()) << "the test desktop has no X display";
        ASSERT_TRUE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            << "the tests need a QGuiApplication for the clipboard";
        backend = std::make_unique<vesk::LinuxInsertionBackend>(clock);
    }
    void TearDown() override {
        // Empties the spare keys and puts the clipboard back before the next test.
        clock.advance(std::chrono::seconds(5));
        backend.reset();
    }

    vesk::ManualClock clock;
    std::unique_ptr<vesk::LinuxInsertionBackend> backend;
};
