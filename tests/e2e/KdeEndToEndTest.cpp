// Vesk on a real KDE Plasma 5.27 (scripts/test-session --kde: headless KWin, the KDE portals):
// the portal's shortcut held and let go dictates into GTK 3 and Qt 6 fields while the floating
// bar leaves them the focus, a second start in the same session still hears its key, and typing
// and pasting through the RemoteDesktop portal write exactly, or say they did not.
#include "VeskDesktop.h"
#include "WaylandDesktopDriver.h"
#include "WrittenDictation.h"

#include "../integration/insert/TextTarget.h"

#include "support/TestEnvironment.h"

#include <QProcess>

using Toolkit = TextTarget::Toolkit;

namespace {

struct Finished {
    int status = -1;
    QString out, err;
};

Finished runVesk(const QStringList& arguments) {
    QProcess process;
    process.start(VESK_BINARY, arguments);
    Finished run;
    if (process.waitForFinished(60000))
        run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The clipboard as another Wayland program sees it (KWin offers data-control).
QString clipboardText() {
    QProcess paste;
    paste.start("wl-paste", {"--no-newline", "--type", "text/plain"});
    paste.waitForFinished(5000);
    return paste.exitCode() == 0 ? QString::fromUtf8(paste.readAllStandardOutput())
                                 : QStringLiteral("(nothing)");
}

// Copies as a user of another program would (wl-copy keeps serving in the background).
void copy(const QString& text) {
    QProcess::execute("wl-copy", {"--type", "text/plain", text});
    e2e::eventually([&] { return clipboardText() == text; });
}

class KdeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(qEnvironmentVariable("VESK_TEST_WAYLAND"), "kde")
            << "run inside scripts/test-session --kde";
        ASSERT_TRUE(e2e::writeFreshProfile());
    }

    // Starts vesk and waits until the portal bound its key.
    void startArmed(e2e::Child& vesk) {
        ASSERT_TRUE(vesk.start(VESK_BINARY, {}));
        ASSERT_FALSE(vesk.waitFor(QRegularExpression("Key binding: [^\\n]*"), 30).isEmpty())
            << vesk.output().toStdString();
    }

    e2e::WaylandDesktopDriver desktop;
};

} // namespace

TEST_F(KdeTest, TheHeldShortcutDictatesIntoGtkAndQtFieldsThatKeepTheFocus) {
    ASSERT_TRUE(testenv::hasAudioServer() && qEnvironmentVariableIsSet("PIPEMIC"));
    QTemporaryDir folder;
    const std::vector<std::int16_t> samples = e2e::speech(folder.path(), e2e::kSentence);
    ASSERT_GT(samples.size(), 16000u);
    TextTarget gtk(Toolkit::gtk);
    TextTarget qt(Toolkit::qt);
    ASSERT_TRUE(gtk.ready() && qt.ready());
    ASSERT_TRUE(gtk.focus("entry"));

    e2e::Child vesk;
    startArmed(vesk);
    const QString output = vesk.output();
    EXPECT_TRUE(output.contains("Key source: GlobalShortcuts portal")) << output.toStdString();
    // Plasma 5.27 reports releases: the key is held, not toggled.
    EXPECT_TRUE(output.contains("Armed: hold Pause")) << output.toStdString();
    EXPECT_TRUE(output.contains("Key binding: hold Pause to dictate.")) << output.toStdString();
    EXPECT_FALSE(output.contains("toggles")) << output.toStdString();
    // With no tray the bar shows from the start, and leaves the focus where it was.
    ASSERT_FALSE(
        vesk.waitFor(QRegularExpression("Floating bar on Wayland: KWin gives"), 10).isEmpty())
        << vesk.output().toStdString();
    EXPECT_FALSE(e2e::eventually([&] { return !gtk.hasFocus("entry"); }, 1));

    const struct {
        TextTarget* target;
        const char* field;
    } targets[] = {{&gtk, "entry"}, {&qt, "line"}};
    int dictations = 0;
    for (const auto& t : targets) {
        SCOPED_TRACE(t.field);
        TextTarget& target = *t.target;
        ASSERT_TRUE(target.focus(t.field));
        target.set(t.field, "");
        ASSERT_TRUE(desktop.press(e2e::kPauseKeysym)) << desktop.lastAnswer().toStdString();
        const bool recording = e2e::waitForRecording(5);
        EXPECT_TRUE(recording && e2e::speak(samples)) << vesk.output().toStdString();
        // The bar shows while recording: the field keeps the focus.
        EXPECT_TRUE(target.hasFocus(t.field));
        ASSERT_TRUE(desktop.release(e2e::kPauseKeysym)) << desktop.lastAnswer().toStdString();
        ASSERT_TRUE(recording);

        ASSERT_NO_FATAL_FAILURE(e2e::expectWrittenInto(vesk, target, t.field, ++dictations));
    }
}

TEST_F(KdeTest, ASecondStartInTheSameSessionStillHearsItsKey) {
    // As an older Vesk left Plasma: a group of its own run holding Pause, and no group of now.
    ASSERT_TRUE(desktop.freeShortcutGroup("vesk")) << desktop.lastAnswer().toStdString();
    ASSERT_TRUE(desktop.leaveOldShortcutGroup("vesk4242_1")) << desktop.lastAnswer().toStdString();
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        e2e::Child vesk;
        startArmed(vesk);
        if (start == 1) {
            EXPECT_TRUE(vesk.output().contains("Released the keys of shortcut groups earlier runs "
                                               "left behind: vesk4242_1"))
                << vesk.output().toStdString();
        }
        ASSERT_TRUE(desktop.press(e2e::kPauseKeysym)) << desktop.lastAnswer().toStdString();
        const bool recording = e2e::waitForRecording(5);
        ASSERT_TRUE(desktop.release(e2e::kPauseKeysym)) << desktop.lastAnswer().toStdString();
        ASSERT_TRUE(recording) << vesk.output().toStdString();
        EXPECT_FALSE(
            vesk.waitFor(QRegularExpression("dictation \\(transcribe\\): [^\\n]*"), 30).isEmpty())
            << vesk.output().toStdString();
    }
}

TEST_F(KdeTest, TypingAndPastingThroughThePortalWriteExactlyOrSayTheyDidNot) {
    const QString typed = QStringLiteral("Hello, World! @~ {12}");
    const QString pasted = QStringLiteral("¿Qué tal? ✓ 😀");
    for (auto [toolkit, field] : {std::pair{Toolkit::gtk, "entry"}, {Toolkit::qt, "line"}}) {
        SCOPED_TRACE(field);
        TextTarget target(toolkit);
        ASSERT_TRUE(target.ready());
        ASSERT_TRUE(target.focus(field));
        Finished run = runVesk({"--insert", typed, "--method", "typing"});
        EXPECT_EQ(run.out, "Inserted via typing.\n") << run.err.toStdString();
        EXPECT_EQ(target.valueOnceEqual(field, typed), typed);

        target.set(field, "");
        copy("copied before");
        run = runVesk({"--insert", pasted, "--method", "paste"});
        EXPECT_EQ(run.out, "Inserted via paste.\n") << run.err.toStdString();
        EXPECT_EQ(target.valueOnceEqual(field, pasted), pasted);
        // The command has ended, and the user's copy is still on the clipboard.
        EXPECT_EQ(clipboardText(), "copied before");
    }
    copy("copied after");

    // A key the desktop drops is no success; what arrived makes way for the paste after it.
    TextTarget gtk(Toolkit::gtk);
    ASSERT_TRUE(gtk.ready());
    ASSERT_TRUE(gtk.focus("entry"));
    gtk.dropKeysOf("x");
    Finished run = runVesk({"--insert", "fox box", "--method", "typing"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("typing: the desktop dropped keys")) << run.err.toStdString();
    run = runVesk({"--insert", "fox box", "--method", "paste"});
    EXPECT_EQ(run.out, "Inserted via paste.\n") << run.err.toStdString();
    EXPECT_EQ(gtk.valueOnceEqual("entry", "fox box"), "fox box");
}
