// Vesk on a real GNOME Shell 43 (scripts/test-session --gnome: headless GNOME Shell, the GNOME
// portals): no GlobalShortcuts portal there, so Vesk watches evdev and a GNOME key binding
// drives it through `vesk --begin` and `--end`; the dictations land in GTK 3 and Qt 6 fields,
// which keep the focus while the floating bar shows.
#include "VeskDesktop.h"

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

        const QStringList lines = vesk.waitForMatches(
            QRegularExpression("dictation \\(transcribe\\): [^\\n]*"), ++dictations, 30);
        ASSERT_EQ(lines.size(), dictations) << vesk.output().toStdString();
        const std::vector<e2e::HistoryEntry> history = e2e::historyEntries();
        ASSERT_EQ(int(history.size()), dictations) << lines.last().toStdString();
        EXPECT_TRUE(history.front().text.contains("report", Qt::CaseInsensitive))
            << history.front().text.toStdString();
        EXPECT_EQ(target.valueOnceEqual(t.field, history.front().text).trimmed(),
                  history.front().text.trimmed());
    }
}
