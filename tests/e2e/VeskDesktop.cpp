/*
 * Prepares the profile, the keyboard and the spoken samples for each test, and offers the steps
 * tests build on: start, hold and speak, then read the log or the history. startVesk() has to come
 * before holdAndSpeak(), which needs a running, armed Vesk to record.
 */
#include "VeskDesktop.h"

#include "support/TestEnvironment.h"

namespace e2e {

EntryWindow::EntryWindow(const QString& folder, const QString& title)
    : GtkEntryWindow(folder, title) {
    // A constructor cannot use the ASSERT macros, which return from the function, so a missing
    // window is recorded and the test goes on.
    EXPECT_TRUE(isOpen()) << process().output().toStdString();
}

void VeskTest::SetUp() {
    ASSERT_TRUE(testenv::hasDisplay() && testenv::hasAudioServer() &&
                qEnvironmentVariableIsSet("PIPEMIC"))
        << "run inside scripts/test-session";
    ASSERT_TRUE(keyboard.isOpen());
    // Each test starts from a Vesk that has never run, also when the tests share a process.
    ASSERT_TRUE(writeFreshProfile());
    samples = speech(folder.path(), kSentence);
    ASSERT_GT(samples.size(), 16000u);
}

void VeskTest::TearDown() {
    // This also runs after a failed SetUp, when the keyboard may not be open.
    if (keyboard.isOpen())
        keyboard.key(kRightAlt, false);
}

void VeskTest::startVesk(const QStringList& arguments) {
    ASSERT_TRUE(startArmed(vesk, QStringLiteral(VESK_BINARY), arguments))
        << vesk.output().toStdString();
}

void VeskTest::holdAndSpeak() {
    keyboard.key(kRightAlt, true);
    // A failure here leaves this helper with the key still down; TearDown lets it go.
    ASSERT_TRUE(waitForRecording(5)) << vesk.output().toStdString();
    ASSERT_TRUE(speak(samples));
    keyboard.key(kRightAlt, false);
}

QString VeskTest::dictationLine(int nth, int seconds) {
    const QStringList lines = vesk.waitForMatches(
        QRegularExpression("dictation \\(transcribe\\): [^\\n]*"), nth, seconds);
    // Empty when fewer than nth lines came in time, which callers check with isEmpty().
    return lines.size() >= nth ? lines.at(nth - 1) : QString();
}

QStringList VeskTest::history() const {
    QStringList texts;
    for (const HistoryEntry& entry : historyEntries())
        texts << entry.text;
    return texts;
}

} // namespace e2e
