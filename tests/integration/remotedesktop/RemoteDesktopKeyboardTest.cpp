/*
 * Drives the portal keyboard and the clipboard paster against a scripted portal on a private D-Bus
 * daemon, then asks that portal which calls and keys it recorded. SetUp starts the daemon and
 * keeps its address; a test then calls startPortal before startKeyboard, because the probe has to
 * find the portal on the bus. Keyboard and queries share one named connection, so fake() works
 * only once startKeyboard has opened it. The token file outlives a keyboard within a test, which
 * lets one test play two runs of the program.
 */
#include "linux/RemoteDesktopKeyboard.h"
#include "fakes/ManualClock.h"
#include "linux/ClipboardPaster.h"
#include "linux/PortalClipboard.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <functional>
#include <memory>

using namespace vesk;

namespace {

bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // Asked once more after the loop, so a condition met in the last slice before the 5 seconds
    // run out still counts. The condition may therefore run many times and has to bear repeating.
    return done();
}

// What the fake portal records for key symbols tapped one after the other.
QStringList taps(std::initializer_list<uint32_t> keysyms) {
    QStringList keys;
    // Each key symbol gives a press and then its release, in lower-case hex: XKB_KEY_h (0x68)
    // becomes "+0x68", "-0x68". Nine symbols thus make 18 entries.
    for (uint32_t keysym : keysyms)
        keys << QStringLiteral("+0x%1").arg(keysym, 0, 16)
             << QStringLiteral("-0x%1").arg(keysym, 0, 16);
    return keys;
}

// A bus of its own with the fake portal on it (fake_remote_desktop.py), so that nothing else on
// the session bus answers as the portal, and keyboards on that bus keeping their restore token
// in a folder of the test's.
class RemoteDesktopKeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without --nofork the daemon could detach, and TearDown's terminate would miss it. The
        // address goes to descriptor 1, standard output, where it is read below.
        bus_.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1"),
                    QStringLiteral("--address=unix:tmpdir=%1").arg(testenv::root())});
        ASSERT_TRUE(bus_.waitForStarted(5000)) << "dbus-daemon cannot be run";
        ASSERT_TRUE(bus_.waitForReadyRead(5000)) << "dbus-daemon printed no address";
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
        tokenFile = folder_.filePath(QStringLiteral("remote-desktop-token"));
    }

    void TearDown() override {
        // The keyboard goes first, while the portal and the bus still run to take its last calls.
        // The connection is then dropped by name, so the next connectToBus with that name opens a
        // new one instead of returning this one.
        keyboard.reset();
        QDBusConnection::disconnectFromBus(kConnection);
        for (QProcess* process : {&portal_, &bus_}) {
            process->terminate();
            process->waitForFinished(3000);
        }
    }

    void startPortal(const QStringList& options = {}) {
        // Errors of the Python script show up in the test's output, while standard output stays
        // readable here for the "ready" line.
        portal_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        portal_.start(
            QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral(VESK_REMOTE_DESKTOP_TEST_DIR "/fake_remote_desktop.py"),
                        address_} +
                options);
        ASSERT_TRUE(portal_.waitForReadyRead(10000)) << "the fake portal did not start";
        ASSERT_EQ(portal_.readLine().trimmed(), "ready");
    }

    // A keyboard as Vesk makes one at start, probed.
    void startKeyboard() {
        // Called a second time in a test, this gets the connection already open under that name
        // and the same token path, as a new run on the same desktop would find its token.
        keyboard = std::make_unique<RemoteDesktopKeyboard>(
            QDBusConnection::connectToBus(address_, kConnection), tokenFile);
        ASSERT_TRUE(keyboard->probe()) << keyboard->problem().toStdString();
    }

    // Calls the fake portal and lets the signals it sent first arrive.
    QStringList fake(const QString& method, const QList<QVariant>& arguments = {}) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                           QStringLiteral("/org/freedesktop/portal/desktop"),
                                           QStringLiteral("org.vesk.test.FakePortal"), method);
        call.setArguments(arguments);
        // The blocking call doesn't run the event loop. D-Bus keeps one sender's messages in
        // order, so signals the portal sent before its reply are already here, and the
        // processEvents below delivers them.
        const QDBusMessage reply = QDBusConnection(kConnection).call(call, QDBus::Block, 5000);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        QCoreApplication::processEvents();
        return reply.arguments().isEmpty() ? QStringList()
                                           : reply.arguments().first().toStringList();
    }

    QString storedToken() const {
        QFile file(tokenFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed()
                                              : QString();
    }

    static inline const QString kConnection = QStringLiteral("remote-desktop-keyboard-test");
    QString tokenFile;
    std::unique_ptr<RemoteDesktopKeyboard> keyboard;

  private:
    // A new folder for each test, so no token carries over from one test to another.
    QTemporaryDir folder_;
    QProcess bus_;
    QProcess portal_;
    QString address_;
};

TEST_F(RemoteDesktopKeyboardTest, AsksOnceTypesTheLayoutsKeysAndStartsWithoutAskingNextTime) {
    startPortal();
    startKeyboard();
    // Nothing allowed before: no session, and so no dialog, until something is typed.
    keyboard->openIfAllowedBefore();
    EXPECT_EQ(fake(QStringLiteral("Calls")), QStringList{QStringLiteral("Register org.vesk.Vesk")});

    // Nine characters, among them accented letters, a space, a line break that has to arrive as
    // Return, and a capital expected as its own symbol with no Shift around it.
    const WriteResult typed = keyboard->type(QStringLiteral("héllo ñ\nA"));
    ASSERT_TRUE(typed.written) << typed.problem.toStdString();
    EXPECT_EQ(fake(QStringLiteral("Keys")),
              taps({XKB_KEY_h, XKB_KEY_eacute, XKB_KEY_l, XKB_KEY_l, XKB_KEY_o, XKB_KEY_space,
                    XKB_KEY_ntilde, XKB_KEY_Return, XKB_KEY_A}));
    EXPECT_EQ(
        fake(QStringLiteral("Calls")),
        (QStringList{QStringLiteral("Register org.vesk.Vesk"), QStringLiteral("CreateSession"),
                     QStringLiteral("SelectDevices types=1 persist_mode=2 restore_token="),
                     QStringLiteral("Start")}));
    EXPECT_EQ(storedToken(), "token-1");
    EXPECT_FALSE(QFile::permissions(tokenFile) & (QFile::ReadGroup | QFile::ReadOther))
        << "the token is the user's alone";

    // No layout has a key for an emoji: nothing of such a text is typed, and the paste way
    // takes it whole.
    for (const QString& text : {QStringLiteral("🙂"), QStringLiteral("ok 🙂")}) {
        // "ok 🙂" starts with characters that have keys, so it shows that the whole text is checked
        // before the first key goes out.
        const WriteResult refused = keyboard->type(text);
        EXPECT_FALSE(refused.written);
        EXPECT_TRUE(refused.problem.contains("U+1F642")) << refused.problem.toStdString();
    }
    // The session is reused, for the paste shortcut too.
    ASSERT_TRUE(keyboard->shortcut(true, XKB_KEY_v).written);
    // Skips the 18 entries of the nine characters typed above. What follows directly is Control,
    // Shift and v, released in reverse order, so the refused texts left no keys behind.
    EXPECT_EQ(fake(QStringLiteral("Keys")).mid(18),
              (QStringList{"+0xffe3", "+0xffe1", "+0x76", "-0x76", "-0xffe1", "-0xffe3"}));
    EXPECT_EQ(fake(QStringLiteral("Calls")).count(QStringLiteral("CreateSession")), 1);

    // The next run hands the token back and starts at once, without waiting to type.
    keyboard.reset();
    startKeyboard();
    keyboard->openIfAllowedBefore();
    ASSERT_TRUE(waitFor([this] { return keyboard->started(); }))
        << keyboard->problem().toStdString();
    const QStringList calls = fake(QStringLiteral("Calls"));
    // The first run made four calls, so index 4 is where destroying the first keyboard closes its
    // session.
    EXPECT_EQ(calls.mid(4),
              (QStringList{QStringLiteral("Close"), QStringLiteral("Register org.vesk.Vesk"),
                           QStringLiteral("CreateSession"),
                           QStringLiteral("SelectDevices types=1 persist_mode=2 "
                                          "restore_token=token-1"),
                           QStringLiteral("Start")}));
    // The second start hands out another token, which has to replace the one just used.
    EXPECT_EQ(storedToken(), "token-2");
}

TEST_F(RemoteDesktopKeyboardTest, RefusedDialogTurnsTypingOffForTheRestOfTheRun) {
    startPortal({QStringLiteral("--refuse")});
    startKeyboard();
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The first attempt meets the refusal; the second has to fail with the same problem from
        // memory, which the single Start below confirms.
        const WriteResult typed = keyboard->type(QStringLiteral("hello"));
        EXPECT_FALSE(typed.written);
        EXPECT_TRUE(typed.problem.contains("cancelled")) << typed.problem.toStdString();
    }
    EXPECT_TRUE(keyboard->refused());
    EXPECT_FALSE(keyboard->shortcut(false, XKB_KEY_v).written);
    // Asked once only, and nothing typed or kept.
    EXPECT_EQ(fake(QStringLiteral("Calls")).count(QStringLiteral("Start")), 1);
    EXPECT_TRUE(fake(QStringLiteral("Keys")).isEmpty());
    EXPECT_FALSE(QFile::exists(tokenFile));
}

TEST_F(RemoteDesktopKeyboardTest, PastesThroughTheSessionsClipboardAndPutsTheUsersCopyBack) {
    startPortal();
    startKeyboard();
    ASSERT_TRUE(PortalClipboard::offered(*keyboard));
    // What the user copied before, in two formats.
    fake(QStringLiteral("Copy"),
         {QStringList{QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/html")},
          QStringList{QStringLiteral("old"), QStringLiteral("<b>old</b>")}});
    // The paster's delay before restoring runs on this clock, so the user's copy comes back when
    // the test advances it, not after a real wait.
    ManualClock clock;
    // The clipboard works through the keyboard's session, so the keyboard must outlive the paster.
    // It does: the paster is a local of the test body, and TearDown resets the keyboard
    // afterwards.
    ClipboardPaster paster(clock, std::make_unique<PortalClipboard>(*keyboard));
    ASSERT_TRUE(paster.problem().isEmpty()) << paster.problem().toStdString();

    const WriteResult pasted = paster.paste(
        QStringLiteral("héllo ñ"), [this] { return keyboard->shortcut(false, XKB_KEY_v); });
    // The focused application answers the shortcut.
    fake(QStringLiteral("Paste"), {QStringLiteral("text/plain;charset=utf-8")});
    ASSERT_TRUE(pasted.written) << pasted.problem.toStdString();
    ASSERT_TRUE(waitFor([this] { return !fake(QStringLiteral("Pasted")).isEmpty(); }));
    EXPECT_EQ(fake(QStringLiteral("Pasted")), QStringList{QStringLiteral("héllo ñ")});
    const QStringList calls = fake(QStringLiteral("Calls"));
    EXPECT_LT(calls.indexOf(QStringLiteral("RequestClipboard")), calls.indexOf("Start"))
        << "the clipboard is asked for before the session starts";

    // Once the application has its text, the user's copy comes back in both formats.
    clock.advance(ClipboardPaster::kAfterServed);
    EXPECT_FALSE(paster.restorePending());
    fake(QStringLiteral("Paste"), {QStringLiteral("text/html")});
    // The record keeps growing: the first entry is the pasted text, the second the HTML asked for
    // just now.
    ASSERT_TRUE(waitFor([this] { return fake(QStringLiteral("Pasted")).size() == 2; }));
    EXPECT_EQ(fake(QStringLiteral("Pasted")).last(), "<b>old</b>");
    EXPECT_EQ(fake(QStringLiteral("Calls")).last(),
              "SetSelection text/plain;charset=utf-8,text/html");
}

} // namespace
