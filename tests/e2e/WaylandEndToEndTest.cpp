// Vesk on a Wayland desktop with no X server (scripts/test-session --wayland: headless sway):
// typing through the compositor's virtual keyboard and pasting through its data-control
// clipboard into GTK 3 and Qt 6 fields, the user's clipboard back afterwards in all its
// formats, and dictations driven over D-Bus (as a sway key binding drives them) landing in both
// toolkits while the floating bar leaves the focus where it was.
#include "VeskDesktop.h"

#include "../integration/insert/TextTarget.h"

#include "fakes/ManualClock.h"
#include "linux/ClipboardPaster.h"
#include "linux/LinuxInsertionBackend.h"
#include "linux/SwayFocusedWindow.h"
#include "linux/SwayIpc.h"
#include "support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMap>
#include <QProcess>
#include <QTimer>

#include <memory>

using Toolkit = TextTarget::Toolkit;

namespace {

const QString kText = QStringLiteral("héllo ñ 😀");

// Runs a program to its end while this process keeps serving what it put on the clipboard
// (a blocking wait would leave a reader of our clipboard hanging).
QByteArray run(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    loop.exec();
    if (exitCode)
        *exitCode = process.state() == QProcess::NotRunning ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

// The clipboard as another Wayland program sees it: each format with its bytes.
QMap<QString, QByteArray> clipboard() {
    QMap<QString, QByteArray> formats;
    int status = 0;
    const QByteArray types = run("wl-paste", {"--list-types"}, &status);
    if (status != 0)
        return formats;
    for (const QByteArray& type : types.split('\n')) {
        if (!type.isEmpty())
            formats.insert(QString::fromUtf8(type),
                           run("wl-paste", {"--no-newline", "--type", type}));
    }
    return formats;
}

// Copies as a user of another program would (wl-copy keeps serving in the background).
void copy(const QString& type, const QByteArray& bytes) {
    QProcess copier;
    copier.start("wl-copy", {"--type", type});
    copier.write(bytes);
    copier.closeWriteChannel();
    copier.waitForFinished(5000);
    // wl-copy returns once its server has taken over; sway announces the new selection soon.
    e2e::eventually([&] { return clipboard().value(type) == bytes; });
}

// Whether sway shows Vesk's floating bar.
bool floatingBarShown() {
    const std::optional<QByteArray> tree = vesk::SwayIpc::request(4);
    return tree && QString::fromUtf8(*tree).contains(
                       QRegularExpression(R"("name":\s*"Vesk floating bar")"));
}

class WaylandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(qEnvironmentVariableIsSet("VESK_TEST_WAYLAND") && !testenv::hasDisplay())
            << "run inside scripts/test-session --wayland";
    }
};

} // namespace

TEST_F(WaylandTest, InsertTypesAndPastesExactlyIntoGtkAndQtFields) {
    // Lines in several scripts and more different characters than one keyboard layout holds.
    QString longText;
    for (int line = 1; line <= 20; ++line)
        longText += QStringLiteral("Línea %1: ¿qué tal? Ελληνικά кириллица 你好 😀👍\n").arg(line);
    for (char32_t c = 0x4E00; c < 0x4E00 + 250; ++c)
        longText += QString::fromUcs4(&c, 1);
    const struct {
        const char* field;
        const char* method;
        QString text;
    } cases[] = {
        {"entry", "typing", kText},
        {"entry", "paste", kText},
        {"view", "typing", longText},
    };
    for (Toolkit toolkit : {Toolkit::gtk, Toolkit::qt}) {
        TextTarget target(toolkit);
        ASSERT_TRUE(target.ready());
        for (const auto& c : cases) {
            // The Qt window's single-line field is "line".
            const QString field = toolkit == Toolkit::qt && QLatin1String(c.field) == "entry"
                                      ? QStringLiteral("line")
                                      : QString::fromLatin1(c.field);
            SCOPED_TRACE(field.toStdString() + " by " + c.method);
            ASSERT_TRUE(target.focus(field));
            target.set(field, "");
            e2e::Child vesk;
            ASSERT_TRUE(vesk.start(VESK_BINARY, {"--insert", c.text, "--method", c.method}));
            ASSERT_TRUE(vesk.process().waitForFinished(20000));
            EXPECT_EQ(vesk.process().exitCode(), 0) << vesk.output().toStdString();
            EXPECT_TRUE(vesk.output().contains(QStringLiteral("Inserted via %1.").arg(c.method)))
                << vesk.output().toStdString();
            EXPECT_EQ(target.valueOnceEqual(field, c.text).toStdString(), c.text.toStdString());
        }
    }
}

TEST_F(WaylandTest, PastingPutsBackEveryFormatOfTheUsersClipboardAndKeepsANewCopy) {
    vesk::ManualClock clock;
    vesk::LinuxInsertionBackend backend(clock);
    ASSERT_TRUE(backend.waysOfWriting().contains("paste (wlr data-control, virtual keyboard)"))
        << backend.waysOfWriting().toStdString();
    TextTarget gtk(Toolkit::gtk);
    ASSERT_TRUE(gtk.ready());
    ASSERT_TRUE(gtk.focus("entry"));

    // wl-copy offers HTML with the plain-text names of X and Wayland beside it: six formats.
    copy("text/html", "<b>copiado</b> ✓");
    const QMap<QString, QByteArray> before = clipboard();
    ASSERT_EQ(before.value("text/html"), "<b>copiado</b> ✓");
    ASSERT_GT(before.size(), 2);

    gtk.set("entry", "");
    ASSERT_TRUE(backend.paste(kText).written);
    // While it is there, the dictation is marked for clipboard managers to leave out.
    EXPECT_EQ(clipboard().value("x-kde-passwordManagerHint"), "secret");
    EXPECT_EQ(gtk.valueOnceEqual("entry", kText), kText);
    clock.advance(vesk::ClipboardPaster::kUnserved);
    EXPECT_FALSE(backend.restorePending());
    EXPECT_EQ(clipboard(), before);

    // A text copied while the dictation is on the clipboard stays.
    gtk.set("entry", "");
    ASSERT_TRUE(backend.paste("otra").written);
    EXPECT_EQ(gtk.valueOnceEqual("entry", "otra"), "otra");
    copy("text/plain", "nuevo");
    clock.advance(vesk::ClipboardPaster::kUnserved);
    EXPECT_EQ(clipboard().value("text/plain"), "nuevo");
}

TEST_F(WaylandTest, DictationsOverDBusLandInGtkAndQtFieldsAndTheBarTakesNoFocus) {
    ASSERT_TRUE(testenv::hasAudioServer() && qEnvironmentVariableIsSet("PIPEMIC"));
    QTemporaryDir folder;
    ASSERT_TRUE(e2e::writeFreshProfile());
    const std::vector<std::int16_t> samples = e2e::speech(folder.path(), e2e::kSentence);
    ASSERT_GT(samples.size(), 16000u);

    TextTarget gtk(Toolkit::gtk);
    TextTarget qt(Toolkit::qt);
    ASSERT_TRUE(gtk.ready() && qt.ready());
    ASSERT_TRUE(gtk.focus("entry"));

    e2e::Child vesk;
    ASSERT_TRUE(vesk.start(VESK_BINARY, {}));
    const QString ways = vesk.waitFor(QRegularExpression("Ways of writing: [^\\n]*"), 30);
    EXPECT_EQ(ways.toStdString(),
              "Ways of writing: accessibility (AT-SPI), typing (Wayland virtual keyboard), "
              "paste (wlr data-control, virtual keyboard)");
    ASSERT_FALSE(
        vesk.waitFor(QRegularExpression("Control interface on the session bus"), 30).isEmpty())
        << vesk.output().toStdString();
    // The bar comes up at start (there is no tray here) and leaves the focus where it was.
    ASSERT_TRUE(e2e::eventually(floatingBarShown, 10)) << vesk.output().toStdString();
    EXPECT_FALSE(e2e::eventually(
        [&] {
            const std::optional<vesk::FocusedWindow> now = vesk::SwayFocusedWindow::read();
            return !now || now->pid != gtk.pid();
        },
        1));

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
        ASSERT_TRUE(e2e::waitForRecording(5)) << vesk.output().toStdString();
        ASSERT_TRUE(e2e::speak(samples));
        // The bar shows while recording: the field's window keeps the focus.
        const std::optional<vesk::FocusedWindow> focused = vesk::SwayFocusedWindow::read();
        ASSERT_TRUE(focused);
        EXPECT_EQ(focused->pid, target.pid()) << focused->application.toStdString();
        EXPECT_EQ(QProcess::execute(VESK_BINARY, {"--end"}), 0);

        const QStringList lines = vesk.waitForMatches(
            QRegularExpression("dictation \\(transcribe\\): [^\\n]*"), ++dictations, 30);
        ASSERT_EQ(lines.size(), dictations) << vesk.output().toStdString();
        const std::vector<e2e::HistoryEntry> history = e2e::historyEntries();
        ASSERT_EQ(int(history.size()), dictations);
        EXPECT_TRUE(history.front().text.contains("report", Qt::CaseInsensitive))
            << history.front().text.toStdString();
        EXPECT_EQ(target.valueOnceEqual(t.field, history.front().text).trimmed(),
                  history.front().text.trimmed());
    }
    EXPECT_TRUE(vesk.output().contains("Floating bar on Wayland: sway keeps it from taking the "
                                       "keyboard focus"))
        << vesk.output().toStdString();
}
