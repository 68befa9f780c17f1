// The real vesk on the test desktop: a GTK entry has the focus, Right Alt is held through XTest
// while synthesized speech flows into the FIFO microphone, and the words must arrive in the
// entry and in the history. Needs scripts/test-session; fails without it.
#include "VeskDesktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

namespace e2e {
namespace {

using DictationEndToEndTest = VeskTest;

TEST_F(DictationEndToEndTest, HeldKeyWritesTheSpokenWordsIntoTheFocusedEntry) {
    EntryWindow entry(folder.path(), "entry");
    keyboard.focus(entry.xid());
    startVesk();
    holdAndSpeak();

    const QString line = dictationLine();
    ASSERT_FALSE(line.isEmpty()) << vesk.output().toStdString();
    const QStringList kept = history();
    ASSERT_EQ(kept.size(), 1) << line.toStdString();
    const QString text = kept.front();
    EXPECT_TRUE(text.contains("report", Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_TRUE(text.contains("finance", Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_TRUE(text.front().isUpper()) << "cleaned: " << text.toStdString();
    // The dictated words are private: the log has timings, never the text.
    EXPECT_FALSE(vesk.output().contains("quarterly", Qt::CaseInsensitive));
    EXPECT_TRUE(line.contains(QRegularExpression("recording \\d+ ms, tail \\d+ ms, recognition "
                                                 "\\d+ ms, insertion \\d+ ms")))
        << line.toStdString();
    EXPECT_TRUE(eventually([] { return recordings().isEmpty(); }));
    // Written into the entry, and the status names how.
    EXPECT_TRUE(
        line.contains(QRegularExpression("status: \\d+ characters (inserted|typed|pasted)\\.")))
        << line.toStdString();
    EXPECT_EQ(entry.text(), text);
}

TEST_F(DictationEndToEndTest, ANameTheSpeechModelLacksIsHeardOnceItIsInTheDictionary) {
    // "Zorblat Quenby" is in no English dictionary: without the entry it comes out as other
    // words ("soar blood quandary"); with it, it is recognised live and written as the entry says.
    samples = speech(folder.path(), "Please forward the invoice to Zorblat Quenby tomorrow.");
    ASSERT_GT(samples.size(), 16000u);
    QFile dictionary(qEnvironmentVariable("XDG_DATA_HOME") + "/Vesk/dictionary.json");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(dictionary).path()));
    ASSERT_TRUE(dictionary.open(QIODevice::WriteOnly));
    dictionary.write(R"([{"id": "6f1c2a4e-2b0d-4f7e-9a55-3c0e8d1b7a21", "spoken": "zorblat quenby",
                          "written": "Zorblat Quenby", "starred": false, "isSnippet": false}])");
    dictionary.close();
    EntryWindow entry(folder.path(), "entry");
    keyboard.focus(entry.xid());
    startVesk();
    holdAndSpeak();

    const QString line = dictationLine();
    ASSERT_FALSE(line.isEmpty()) << vesk.output().toStdString();
    EXPECT_TRUE(line.contains("recognised live")) << line.toStdString();
    const QStringList kept = history();
    ASSERT_EQ(kept.size(), 1) << line.toStdString();
    EXPECT_TRUE(kept.front().contains("Zorblat Quenby")) << kept.front().toStdString();
    EXPECT_TRUE(eventually([&] { return entry.text() == kept.front(); }));
}

TEST_F(DictationEndToEndTest, EscDuringTheHoldThrowsTheDictationAway) {
    EntryWindow entry(folder.path(), "entry");
    keyboard.focus(entry.xid());
    startVesk();
    keyboard.key(kRightAlt, true);
    ASSERT_TRUE(waitForRecording(5));
    ASSERT_TRUE(speak(samples, 0, samples.size() / 2));
    keyboard.key(kEscape, true);
    keyboard.key(kEscape, false);
    keyboard.key(kRightAlt, false);

    const QString line = dictationLine();
    // Recording, then straight back to idle: no stop sound, nothing recognised or written.
    EXPECT_TRUE(line.contains("arming > recording > idle;")) << line.toStdString();
    EXPECT_TRUE(line.contains("status: Ready.")) << line.toStdString();
    EXPECT_TRUE(history().isEmpty());
    EXPECT_TRUE(eventually([] { return recordings().isEmpty(); }));
    EXPECT_EQ(entry.text(), QString());
}

TEST_F(DictationEndToEndTest, FocusMovedBeforeTheTextIsReadyWritesNowhereAndKeepsTheText) {
    EntryWindow first(folder.path(), "first");
    EntryWindow second(folder.path(), "second");
    keyboard.focus(first.xid());
    ASSERT_TRUE(eventually([&] { return keyboard.focused() == first.xid(); }));
    startVesk();
    ASSERT_EQ(keyboard.focused(), first.xid()) << "the focus moved by itself";
    keyboard.key(kRightAlt, true);
    ASSERT_TRUE(waitForRecording(5)) << vesk.output().toStdString();
    ASSERT_TRUE(speak(samples));
    // The user switches windows before the text is ready: long before it, so that the check
    // does not depend on how fast the machine recognises.
    keyboard.focus(second.xid());
    ASSERT_TRUE(eventually([&] { return keyboard.focused() == second.xid(); }));
    keyboard.key(kRightAlt, false);

    const QString line = dictationLine();
    ASSERT_FALSE(line.isEmpty()) << vesk.output().toStdString();
    ASSERT_EQ(history().size(), 1);
    EXPECT_TRUE(history().front().contains("report", Qt::CaseInsensitive));
    EXPECT_EQ(first.text(), QString());
    EXPECT_EQ(second.text(), QString());
    EXPECT_TRUE(line.contains("status: Vesk did not write: the window changed. The text is in "
                              "the history."))
        << line.toStdString();
}

TEST_F(DictationEndToEndTest, BeginAndEndOverDBusDoTheSameDictation) {
    EntryWindow entry(folder.path(), "entry");
    keyboard.focus(entry.xid());
    startVesk();
    EXPECT_EQ(QProcess::execute(VESK_BINARY, {"--begin"}), 0);
    ASSERT_TRUE(waitForRecording(5));
    ASSERT_TRUE(speak(samples));
    EXPECT_EQ(QProcess::execute(VESK_BINARY, {"--end"}), 0);

    const QString line = dictationLine();
    ASSERT_FALSE(line.isEmpty()) << vesk.output().toStdString();
    ASSERT_EQ(history().size(), 1) << line.toStdString();
    EXPECT_TRUE(history().front().contains("report", Qt::CaseInsensitive));
    EXPECT_EQ(entry.text(), history().front());
}

// One Vesk per session; control commands need one running; SIGTERM in the middle of a
// dictation stops cleanly and leaves no recording behind.
TEST_F(DictationEndToEndTest, OneVeskControlsAndStopsCleanly) {
    Child orphanControl;
    ASSERT_TRUE(orphanControl.start(VESK_BINARY, {"--end"}));
    ASSERT_TRUE(orphanControl.process().waitForFinished(10000));
    EXPECT_EQ(orphanControl.process().exitCode(), 1);
    EXPECT_TRUE(orphanControl.output().contains("Vesk is not running"));

    startVesk({"--verbose"});
    Child second;
    ASSERT_TRUE(second.start(VESK_BINARY, {}));
    ASSERT_TRUE(second.process().waitForFinished(10000));
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_TRUE(second.output().contains("Vesk is already running."));

    keyboard.key(kRightAlt, true);
    ASSERT_TRUE(waitForRecording(5));
    ASSERT_TRUE(speak(samples, 0, 16000));
    ASSERT_FALSE(recordings().isEmpty());
    ::kill(static_cast<pid_t>(vesk.process().processId()), SIGTERM);
    ASSERT_TRUE(vesk.process().waitForFinished(10000));
    keyboard.key(kRightAlt, false);
    EXPECT_EQ(vesk.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vesk.process().exitCode(), 0) << vesk.output().toStdString();
    EXPECT_TRUE(vesk.output().contains("Stopped:")) << vesk.output().toStdString();
    EXPECT_TRUE(recordings().isEmpty());
    EXPECT_TRUE(history().isEmpty());
}

// The tray menu's "Quit Vesk", clicked the way a panel clicks it (over D-Bus), ends Vesk the
// way SIGTERM does: hotkeys released, then exit.
TEST_F(DictationEndToEndTest, QuitInTheTrayMenuStopsTheHotkeysAndEnds) {
    Child host;
    ASSERT_TRUE(host.start("/usr/bin/python3", {VESK_TRAY_HOST, "--on-enter", "Quit Vesk"}));
    ASSERT_FALSE(host.waitFor(QRegularExpression("watching"), 10).isEmpty())
        << host.output().toStdString();
    startVesk();
    ASSERT_FALSE(host.waitFor(QRegularExpression("menu \\[.*Quit Vesk"), 10).isEmpty())
        << host.output().toStdString();
    EXPECT_FALSE(vesk.output().contains("No system tray"));
    host.process().write("go\n");
    ASSERT_FALSE(host.waitFor(QRegularExpression("clicked Quit Vesk"), 10).isEmpty())
        << host.output().toStdString();
    ASSERT_TRUE(vesk.process().waitForFinished(10000)) << vesk.output().toStdString();
    EXPECT_EQ(vesk.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vesk.process().exitCode(), 0) << vesk.output().toStdString();
    EXPECT_TRUE(vesk.output().contains("Stopped: hotkeys released")) << vesk.output().toStdString();
}

} // namespace
} // namespace e2e
