// The real vesk while the desktop's services fail around it: the audio server dies in the middle
// of a recording, the microphone is unplugged, the accessibility bus restarts, the tray's host
// goes away. Every dictation must end in the field or in the history with a status that says
// what happened, and the next one must work without restarting Vesk. Needs scripts/test-session
// (its services are stopped and started again through scripts/test-desktop-service); fails
// without it.
#include "VeskDesktop.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <functional>

namespace e2e {
namespace {

// Starts or stops a service of the test desktop the way scripts/test-session starts it.
bool service(const QString& action, const QStringList& what) {
    return QProcess::execute(QStringLiteral(VESK_SOURCE_DIR "/scripts/test-desktop-service"),
                             QStringList{action} + what) == 0;
}

// Runs `program`; true when it ended with 0. Its output goes to `output`, if given.
bool run(const QString& program, const QStringList& arguments, QString* output = nullptr) {
    QProcess process;
    process.start(program, arguments);
    const bool ok = process.waitForFinished(10000) &&
                    process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    return ok;
}

class DesktopFaultsTest : public VeskTest {
  protected:
    // A test that failed half way must not leave the next one without a service.
    void TearDown() override {
        VeskTest::TearDown();
        QString sources;
        if (!run("pactl", {"info"}))
            service("start", {"audio"});
        if (run("pactl", {"list", "short", "sources"}, &sources)) {
            if (sources.contains(kSpare))
                service("stop", {"microphone", kSpare});
            if (!sources.contains("pipemic\t"))
                service("start", {"microphone"});
            run("pactl", {"set-default-source", "pipemic"});
        }
        if (!run("gdbus", {"call", "--session", "-d", "org.freedesktop.DBus", "-o", "/", "-m",
                           "org.freedesktop.DBus.GetNameOwner", "org.a11y.Bus"}))
            service("start", {"accessibility"});
    }

    // Holds the key while the sentence is spoken, then `lose` takes the microphone away. The
    // dictation must end by itself, with the key still held, and its line is returned.
    QString dictateUntilTheMicrophoneIsLost(const std::function<bool()>& lose) {
        keyboard.key(kRightAlt, true);
        EXPECT_TRUE(waitForRecording(5)) << vesk.output().toStdString();
        EXPECT_TRUE(speak(samples));
        EXPECT_TRUE(lose());
        const QString line = dictationLine(1);
        keyboard.key(kRightAlt, false);
        return line;
    }

    // What was said before the loss is in the history and in the entry, and the line says
    // something about it; the next dictation, spoken into `fifo`, is written after it.
    void expectKeptThenNextDictationWorks(const QString& first, EntryWindow& entry,
                                          const QString& fifo) {
        ASSERT_FALSE(first.isEmpty())
            << "the dictation did not end by itself when the microphone went away: "
            << vesk.output().toStdString();
        EXPECT_TRUE(first.contains(QRegularExpression("status: \\S"))) << first.toStdString();
        ASSERT_EQ(history().size(), 1) << first.toStdString();
        EXPECT_TRUE(history().front().contains("report", Qt::CaseInsensitive));
        EXPECT_TRUE(eventually([&] { return entry.text() == history().front(); }))
            << entry.text().toStdString();

        keyboard.key(kRightAlt, true);
        ASSERT_TRUE(waitForRecording(10)) << vesk.output().toStdString();
        ASSERT_TRUE(speakInto(fifo, samples));
        keyboard.key(kRightAlt, false);
        const QString second = dictationLine(2);
        ASSERT_FALSE(second.isEmpty()) << vesk.output().toStdString();
        EXPECT_TRUE(second.contains(QRegularExpression("status: \\d+ characters")))
            << second.toStdString();
        ASSERT_EQ(history().size(), 2) << second.toStdString();
        EXPECT_TRUE(history().front().contains("finance", Qt::CaseInsensitive));
        EXPECT_TRUE(eventually([&] { return entry.text().endsWith(history().front()); }))
            << entry.text().toStdString();
        EXPECT_TRUE(eventually([] { return recordings().isEmpty(); }));
    }

    static inline const QString kSpare = QStringLiteral("sparemic");
};

TEST_F(DesktopFaultsTest, AudioServerDiesDuringARecordingAndComesBack) {
    EntryWindow entry(folder.path(), "entry");
    keyboard.focus(entry.xid());
    startVesk();
    const QString first =
        dictateUntilTheMicrophoneIsLost([] { return service("stop", {"audio"}); });
    ASSERT_TRUE(service("start", {"audio"}));
    ASSERT_NO_FATAL_FAILURE(
        expectKeptThenNextDictationWorks(first, entry, qEnvironmentVariable("PIPEMIC")));
    // The sounds play on the new server too: it holds them in its sample cache.
    EXPECT_TRUE(eventually([] {
        QString samples;
        return run("pactl", {"list", "short", "samples"}, &samples) && !samples.trimmed().isEmpty();
    }));
}

// The microphone is unplugged while the key is held; then either another microphone becomes
// the default, or the same one is plugged in again.
class MicrophoneUnpluggedTest : public DesktopFaultsTest,
                                public ::testing::WithParamInterface<bool> {};

TEST_P(MicrophoneUnpluggedTest, WhatWasSaidIsKeptAndTheNextDictationUsesTheNewDefault) {
    const bool another = GetParam();
    EntryWindow entry(folder.path(), "entry");
    keyboard.focus(entry.xid());
    startVesk();
    const QString first =
        dictateUntilTheMicrophoneIsLost([] { return service("stop", {"microphone"}); });

    QString fifo = qEnvironmentVariable("PIPEMIC");
    if (another) {
        ASSERT_TRUE(service("start", {"microphone", kSpare}));
        ASSERT_TRUE(run("pactl", {"set-default-source", kSpare}));
        fifo = qEnvironmentVariable("VESK_TEST_DESKTOP") + "/xdg/" + kSpare + ".fifo";
    } else {
        ASSERT_TRUE(service("start", {"microphone"}));
    }
    expectKeptThenNextDictationWorks(first, entry, fifo);
}

INSTANTIATE_TEST_SUITE_P(, MicrophoneUnpluggedTest, ::testing::Values(true, false),
                         [](const auto& info) {
                             return info.param ? "AnotherMicrophone" : "SameMicrophoneAgain";
                         });

// An application that was running loses its place on the bus (it only comes back when it is
// restarted), so Vesk types into it; one started afterwards is written through the new bus.
TEST_F(DesktopFaultsTest, AccessibilityBusRestartsBetweenDictations) {
    EntryWindow before(folder.path(), "before");
    keyboard.focus(before.xid());
    startVesk();
    holdAndSpeak();
    const QString first = dictationLine(1);
    ASSERT_TRUE(first.contains(QRegularExpression("status: \\d+ characters inserted\\.")))
        << first.toStdString();

    ASSERT_TRUE(service("stop", {"accessibility"}));
    ASSERT_TRUE(service("start", {"accessibility"}));
    holdAndSpeak();
    const QString second = dictationLine(2);
    ASSERT_FALSE(second.isEmpty()) << vesk.output().toStdString();
    EXPECT_TRUE(second.contains(QRegularExpression("status: \\d+ characters (inserted|typed)\\.")))
        << second.toStdString();
    ASSERT_EQ(history().size(), 2);
    EXPECT_TRUE(eventually([&] { return before.text().endsWith(history().front()); }))
        << before.text().toStdString();

    EntryWindow after(folder.path(), "after");
    keyboard.focus(after.xid());
    ASSERT_TRUE(eventually([&] { return keyboard.focused() == after.xid(); }));
    holdAndSpeak();
    const QString third = dictationLine(3);
    EXPECT_TRUE(third.contains(QRegularExpression("status: \\d+ characters inserted\\.")))
        << third.toStdString();
    ASSERT_EQ(history().size(), 3);
    EXPECT_TRUE(eventually([&] { return after.text() == history().front(); }))
        << after.text().toStdString();
}

// While the panel is gone its menu is on the floating bar, which stays up until the item is
// back in the panel.
TEST_F(DesktopFaultsTest, TrayHostGoesAwayAndComesBack) {
    EntryWindow entry(folder.path(), "entry");
    keyboard.focus(entry.xid());
    auto host = std::make_unique<Child>();
    ASSERT_TRUE(host->start("/usr/bin/python3", {VESK_TRAY_HOST, "--on-enter"}));
    ASSERT_FALSE(host->waitFor(QRegularExpression("watching"), 10).isEmpty());
    startVesk();
    ASSERT_FALSE(host->waitFor(QRegularExpression("menu \\[.*Quit Vesk"), 10).isEmpty())
        << host->output().toStdString();
    EXPECT_FALSE(keyboard.floatingBarShown());

    host.reset(); // the panel ends
    EXPECT_TRUE(eventually([&] { return keyboard.floatingBarShown(); }))
        << vesk.output().toStdString();

    Child again;
    ASSERT_TRUE(again.start("/usr/bin/python3", {VESK_TRAY_HOST, "--on-enter"}));
    ASSERT_FALSE(again.waitFor(QRegularExpression("watching"), 10).isEmpty());
    EXPECT_FALSE(again.waitFor(QRegularExpression("menu \\[.*Quit Vesk"), 20).isEmpty())
        << again.output().toStdString() << vesk.output().toStdString();
    EXPECT_TRUE(eventually([&] { return !keyboard.floatingBarShown(); }));

    holdAndSpeak();
    const QString line = dictationLine();
    EXPECT_TRUE(line.contains(QRegularExpression("status: \\d+ characters inserted\\.")))
        << line.toStdString();
    ASSERT_EQ(history().size(), 1);
    EXPECT_TRUE(eventually([&] { return entry.text() == history().front(); }));
}

} // namespace
} // namespace e2e
