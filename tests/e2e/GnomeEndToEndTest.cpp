// Vesk on a real GNOME Shell 43 (scripts/test-session --gnome: headless GNOME Shell, the GNOME
// portals): no GlobalShortcuts portal there, so Vesk watches evdev and a GNOME key binding
// drives it through `vesk --begin` and `--end`; the dictations land in GTK 3 and Qt 6 fields,
// which keep the focus while the floating bar shows. Typing goes through the RemoteDesktop
// portal once its consent dialog is answered (at every start: version 1 keeps no token).
#include "VeskDesktop.h"
#include "WaylandDesktopDriver.h"
#include "WrittenDictation.h"

#include "../integration/insert/TextTarget.h"

#include "support/TestEnvironment.h"

#include <QProcess>

using Toolkit = TextTarget::Toolkit;

namespace {

class GnomeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(qEnvironmentVariable("VESK_TEST_WAYLAND"), "gnome")
            << "run inside scripts/test-session --gnome";
        ASSERT_TRUE(e2e::writeFreshProfile());
    }
};

} // namespace

TEST_F(GnomeTest, BeginAndEndAsABindingCallsThemDictateIntoGtkAndQtFields) {
    ASSERT_TRUE(testenv::hasAudioServer() && qEnvironmentVariableIsSet("PIPEMIC"));
    QTemporaryDir folder;
    const std::vector<std::int16_t> samples = e2e::speech(folder.path(), e2e::kSentence);
    ASSERT_GT(samples.size(), 16000u);
    TextTarget gtk(Toolkit::gtk);
    TextTarget qt(Toolkit::qt);
    ASSERT_TRUE(gtk.ready() && qt.ready());

    e2e::Child vesk;
    ASSERT_TRUE(vesk.start(VESK_BINARY, {}));
    ASSERT_FALSE(
        vesk.waitFor(QRegularExpression("Control interface on the session bus"), 30).isEmpty())
        << vesk.output().toStdString();
    const QString output = vesk.output();
    EXPECT_TRUE(output.contains("Key source: evdev (Wayland session without a GlobalShortcuts "
                                "portal"))
        << output.toStdString();
    // GNOME 43 lets no program in the background at the clipboard.
    EXPECT_TRUE(output.contains("paste off (this Wayland desktop lets no background program use "
                                "the clipboard (it offers no data-control))"))
        << output.toStdString();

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
        EXPECT_EQ(QProcess::execute(VESK_BINARY, {"--begin"}), 0);
        const bool recording = e2e::waitForRecording(5);
        EXPECT_TRUE(recording && e2e::speak(samples)) << vesk.output().toStdString();
        // The bar shows while recording: the field keeps the focus.
        EXPECT_TRUE(target.hasFocus(t.field));
        EXPECT_EQ(QProcess::execute(VESK_BINARY, {"--end"}), 0);
        ASSERT_TRUE(recording);

        ASSERT_NO_FATAL_FAILURE(e2e::expectWrittenInto(vesk, target, t.field, ++dictations));
    }
}

TEST_F(GnomeTest, TypingGoesThroughThePortalOnceItsDialogIsAnsweredAndOnlyWithTheLayoutsKeys) {
    TextTarget gtk(Toolkit::gtk);
    ASSERT_TRUE(gtk.ready());
    ASSERT_TRUE(gtk.focus("entry"));
    e2e::WaylandDesktopDriver desktop;
    QProcess insert;
    insert.start(VESK_BINARY, {"--insert", "hello world", "--method", "typing"});
    ASSERT_TRUE(desktop.allowTyping()) << desktop.lastAnswer().toStdString();
    ASSERT_TRUE(insert.waitForFinished(60000));
    const QString err = QString::fromUtf8(insert.readAllStandardError());
    EXPECT_EQ(QString::fromUtf8(insert.readAllStandardOutput()), "Inserted via typing.\n")
        << err.toStdString();
    EXPECT_TRUE(err.contains("typing (RemoteDesktop portal, keys of the active layout)"))
        << err.toStdString();
    EXPECT_EQ(gtk.valueOnceEqual("entry", "hello world"), "hello world");

    // A character the US layout has no key for is refused before any key is pressed.
    gtk.set("entry", "");
    insert.start(VESK_BINARY, {"--insert", "héllo", "--method", "typing"});
    ASSERT_TRUE(insert.waitForFinished(60000));
    EXPECT_EQ(insert.exitCode(), 1);
    EXPECT_TRUE(insert.readAllStandardError().contains(
        "typing: the keyboard layout has no key for the character U+00E9"));
    EXPECT_EQ(gtk.value("entry"), "");
}
