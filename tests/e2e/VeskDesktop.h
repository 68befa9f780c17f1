// The fixture of the end-to-end tests: each test starts from a Vesk that has never run, on the
// test desktop that DesktopHarness drives. Needs scripts/test-session.
#pragma once

#include "DesktopHarness.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace e2e {

inline const QString kSentence =
    QStringLiteral("Please send the quarterly report to the finance team before Friday.");

// A GTK entry window for a test, which fails when the window does not come up.
class EntryWindow : public GtkEntryWindow {
  public:
    EntryWindow(const QString& folder, const QString& title);
};

// Starts each test from a Vesk that has never run (onboarding done, English), with the
// sentence spoken into samples.
class VeskTest : public ::testing::Test {
  protected:
    void SetUp() override;
    // A failed test must not leave the key held for the next one.
    void TearDown() override;

    // Starts vesk and waits until its hotkey is armed.
    void startVesk(const QStringList& arguments = {});
    // Holds Right Alt while the sentence is spoken, then lets go.
    void holdAndSpeak();
    // The `nth` line (from 1) of the dictation log, waiting up to `seconds` for it.
    QString dictationLine(int nth = 1, int seconds = 30);
    // The texts of the history file, newest first.
    QStringList history() const;

    QTemporaryDir folder;
    Keyboard keyboard;
    std::vector<std::int16_t> samples;
    Child vesk;
};

} // namespace e2e
