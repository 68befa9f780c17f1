// Vesk on a Wayland desktop with no X server (scripts/test-session --wayland: headless sway):
// typing through the compositor's virtual keyboard and pasting through its data-control
// clipboard into GTK 3 and Qt 6 fields, the user's clipboard back afterwards in all its
// formats, and dictations driven over D-Bus (as a sway key binding drives them) landing in both
// toolkits while the floating bar leaves the focus where it was.
#include "SwayExecRelay.h"
#include "SwayKeyboard.h"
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
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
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

namespace {

// Runs one step of atspi_control.py on the control of process `pid`; its answer, or why not.
std::string control(qint64 pid, const QString& role, const QString& name) {
    QProcess driver;
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    driver.start("/usr/bin/python3",
                 {VESK_E2E_DIR "/atspi_control.py", QString::number(pid), role, name});
    if (!driver.waitForFinished(30000))
        return "the driver did not finish";
    return QString::fromUtf8(driver.readAllStandardOutput()).trimmed().toStdString();
}

// Whether the control named `name` of process `pid` shows now.
bool shows(qint64 pid, const QString& name) {
    const std::string states = control(pid, "state", name);
    return states.rfind("no ", 0) != 0 && states.find("showing") != std::string::npos;
}

// The binding modes of the running sway.
QString swayModes() {
    const std::optional<QByteArray> modes = vesk::SwayIpc::request(8);
    return modes ? QString::fromUtf8(*modes) : QString();
}

// The binding mode sway is in now.
QString swayMode() {
    const std::optional<QByteArray> state = vesk::SwayIpc::request(12);
    return state ? QJsonDocument::fromJson(*state).object().value("name").toString() : QString();
}

void pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Points HOME and the configuration folder of this test and the programs it starts into a
// folder of its own, so the sway configuration Vesk writes is the test's; put back after.
class OwnHome {
  public:
    explicit OwnHome(const QString& folder)
        : home_(qgetenv("HOME")), config_(qgetenv("XDG_CONFIG_HOME")) {
        QDir().mkpath(folder + "/.config");
        qputenv("HOME", QFile::encodeName(folder));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + "/.config"));
    }
    ~OwnHome() {
        qputenv("HOME", home_);
        qputenv("XDG_CONFIG_HOME", config_);
    }

  private:
    QByteArray home_;
    QByteArray config_;
};

} // namespace

// A first start on sway, where no keyboard can be watched (no readable evdev device here): the
// walkthrough's key step offers sway's bindings, writes them when asked (the running sway takes
// them at once) and is then satisfied; the key held in sway dictates into a GTK entry; Esc is
// bound only while the key is down (sway's mode), where it throws the dictation away.
TEST_F(WaylandTest, TheWalkthroughBindsSwaysKeysAndTheKeyThenDictatesAndEscDiscards) {
    ASSERT_TRUE(testenv::hasAudioServer() && qEnvironmentVariableIsSet("PIPEMIC"));
    // The test desktop's sway outlives the test: Vesk's bindings go again at its end (a mode
    // stays: sway cannot drop one).
    const auto unbind = qScopeGuard([] {
        for (const char* command :
             {"unbindcode --no-repeat 108", "unbindcode --release 108", "mode vesk",
              "unbindcode --no-repeat 108", "unbindcode --release 108", "unbindcode 9",
              "unbindcode 108+9", "unbindcode Mod1+9", "unbindcode Mod5+9", "mode default"})
            vesk::SwayIpc::request(vesk::SwayIpc::kRunCommand, command);
    });
    QTemporaryDir folder;
    OwnHome home(folder.path());
    ASSERT_TRUE(e2e::writeFreshProfile());
    {
        // A Vesk that has never run: its walkthrough not done.
        QFile settings(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Vesk/Vesk.conf");
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\nlocaleID=en-US\n");
    }
    const std::vector<std::int16_t> samples = e2e::speech(folder.path(), e2e::kSentence);
    e2e::SwayKeyboard keys;
    ASSERT_TRUE(keys.ready());
    e2e::SwayExecRelay relay;
    ASSERT_TRUE(relay.ready());
    TextTarget gtk(Toolkit::gtk);
    ASSERT_TRUE(gtk.ready());

    e2e::Child vesk({"XDG_CURRENT_DESKTOP=sway"});
    ASSERT_TRUE(vesk.start(VESK_BINARY, {}));
    ASSERT_FALSE(
        vesk.waitFor(QRegularExpression("Control interface on the session bus"), 30).isEmpty())
        << vesk.output().toStdString();
    const qint64 pid = vesk.process().processId();
    const QString bind = "Write the key bindings into sway's configuration";
    // Each step once the one before it is done ("Step N of 5" names the current page).
    const auto next = [&](const char* button, int step, const QString& ready) {
        ASSERT_TRUE(e2e::eventually([&] { return shows(pid, ready); }, 10))
            << control(pid, "state", ready);
        ASSERT_EQ(control(pid, "push button", button), "pressed");
        ASSERT_TRUE(e2e::eventually([&] { return shows(pid, QString("Step %1 of 5").arg(step)); }))
            << vesk.output().toStdString();
    };
    next("Start", 2, "Vesk bien.");
    next("Next", 3, "Microphone found: pipemic.");
    next("Next", 4, "Speech recognition found: PocketSphinx, in English (United States).");
    // The key step: nothing reaches Vesk yet (the test desktop has no portal and no readable
    // keyboard device), so it asks, and shows what it would write.
    EXPECT_TRUE(e2e::eventually([&] { return shows(pid, "Not granted yet"); }, 10));
    EXPECT_TRUE(shows(pid, "Open Accessibility"));
    EXPECT_TRUE(shows(pid, "What Vesk writes for sway"));
    ASSERT_EQ(control(pid, "push button", bind), "pressed");
    // The file of Vesk's own, and the line that includes it at the end of the user's sway
    // configuration (made from the system's, which the user ran until now).
    const QString mainConfig = folder.path() + "/.config/sway/config";
    const auto mainText = [&] {
        QFile file(mainConfig);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    ASSERT_TRUE(e2e::eventually([&] {
        return mainText().endsWith("\ninclude ~/.config/sway/vesk.conf\n");
    })) << mainText().right(200).toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder.path() + "/.config/sway/vesk.conf"));
    EXPECT_TRUE(swayModes().contains("\"vesk\"")) << swayModes().toStdString();
    // Satisfied now: the primary button goes on to the try-it step, and Done ends the walkthrough.
    ASSERT_TRUE(e2e::eventually([&] { return shows(pid, "Accessibility granted."); }))
        << vesk.output().toStdString();
    next("Next", 5, "Next");
    ASSERT_EQ(control(pid, "push button", "Done"), "pressed");
    ASSERT_TRUE(e2e::eventually([&] {
        return QSettings(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Vesk/Vesk.conf",
                         QSettings::IniFormat)
            .value("onboardingComplete")
            .toBool();
    }));

    // The key held in sway dictates into the field that has the focus (once the Hub, which
    // Done opens, has come up and taken it).
    const auto focusedPid = [] {
        const std::optional<vesk::FocusedWindow> now = vesk::SwayFocusedWindow::read();
        return now ? now->pid : -1;
    };
    ASSERT_TRUE(e2e::eventually([&] { return !shows(pid, "Try it") && shows(pid, "Home"); }, 10));
    ASSERT_TRUE(e2e::eventually([&] { return focusedPid() == pid; }, 10));
    pause(500);
    ASSERT_TRUE(gtk.focus("entry"));
    ASSERT_TRUE(e2e::eventually([&] { return focusedPid() == gtk.pid(); }));
    pause(500);
    ASSERT_EQ(focusedPid(), gtk.pid());
    gtk.set("entry", "");
    EXPECT_EQ(swayMode(), "default");
    keys.set(e2e::SwayKeyboard::kRightAlt, true);
    ASSERT_TRUE(e2e::waitForRecording(5)) << "sway's mode: " << swayMode().toStdString() << "\n"
                                          << vesk.output().toStdString();
    EXPECT_EQ(swayMode(), "vesk");
    ASSERT_TRUE(e2e::speak(samples));
    keys.set(e2e::SwayKeyboard::kRightAlt, false);
    ASSERT_EQ(vesk.waitForMatches(QRegularExpression("dictation \\(transcribe\\): [^\\n]*"), 1, 30)
                  .size(),
              1)
        << vesk.output().toStdString();
    const std::vector<e2e::HistoryEntry> history = e2e::historyEntries();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(gtk.valueOnceEqual("entry", history.front().text).trimmed(),
              history.front().text.trimmed())
        << "focused " << focusedPid() << " gtk " << gtk.pid() << " vesk " << pid;

    // Esc while the key is down throws the dictation away; the field gets neither Esc nor text.
    gtk.set("entry", "");
    keys.set(e2e::SwayKeyboard::kRightAlt, true);
    ASSERT_TRUE(e2e::waitForRecording(5)) << relay.ran().join('\n').toStdString() << "\n"
                                          << vesk.output().toStdString();
    ASSERT_TRUE(e2e::speak(samples, 0, 16000));
    keys.tap(e2e::SwayKeyboard::kEscape);
    EXPECT_TRUE(e2e::eventually([] { return !e2e::recordingOpen(); }, 5));
    EXPECT_EQ(swayMode(), "default") << relay.ran().join('\n').toStdString();
    keys.set(e2e::SwayKeyboard::kRightAlt, false);
    pause(1500);
    EXPECT_EQ(e2e::historyEntries().size(), 1u);
    EXPECT_EQ(gtk.value("entry"), "");
    // Out of the mode again: the next hold starts a dictation as before.
    keys.set(e2e::SwayKeyboard::kRightAlt, true);
    EXPECT_TRUE(e2e::waitForRecording(5)) << vesk.output().toStdString();
    keys.tap(e2e::SwayKeyboard::kEscape);
    keys.set(e2e::SwayKeyboard::kRightAlt, false);
    EXPECT_TRUE(e2e::eventually([] { return !e2e::recordingOpen(); }, 5));
    EXPECT_EQ(e2e::historyEntries().size(), 1u);
}
