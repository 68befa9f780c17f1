// The real vesk on the test desktop: a GTK entry has the focus, Right Alt is held through XTest
// while synthesized speech flows into the FIFO microphone, and the words must arrive in the
// entry and in the history. Needs scripts/test-session (X server, session bus, accessibility
// bus, audio server with the FIFO microphone $PIPEMIC); fails without it.
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRightAlt = 108;
constexpr int kEscape = 9;
const QString kSentence = "Please send the quarterly report to the finance team before Friday.";

// Reads a process's output as it comes and waits, with a deadline, for what a test expects.
class Child {
  public:
    explicit Child(QStringList environment = {}) {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& pair : environment)
            env.insert(pair.section('=', 0, 0), pair.section('=', 1));
        process_.setProcessEnvironment(env);
    }
    ~Child() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    bool start(const QString& program, const QStringList& arguments) {
        process_.start(program, arguments);
        return process_.waitForStarted(10000);
    }
    // The first match of `pattern` in the output, waiting up to `seconds` for it.
    QString waitFor(const QRegularExpression& pattern, int seconds) {
        QElapsedTimer timer;
        timer.start();
        while (true) {
            output_ += process_.readAll();
            const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(output_));
            if (match.hasMatch())
                return match.captured(0);
            if (timer.elapsed() > seconds * 1000 || process_.state() == QProcess::NotRunning)
                return {};
            process_.waitForReadyRead(100);
        }
    }
    QString output() {
        output_ += process_.readAll();
        return QString::fromUtf8(output_);
    }
    QProcess& process() { return process_; }

  private:
    QProcess process_;
    QByteArray output_;
};

// A GTK window with one entry; its text is read from the file the window keeps up to date.
class EntryWindow {
  public:
    EntryWindow(const QString& folder, const QString& title) : out_(folder + "/" + title + ".txt") {
        EXPECT_TRUE(child_.start("/usr/bin/python3",
                                 {QStringLiteral(VESK_E2E_DIR "/entry_window.py"), title, out_}));
        const QString ready = child_.waitFor(QRegularExpression("ready (\\d+)"), 20);
        EXPECT_FALSE(ready.isEmpty()) << child_.output().toStdString();
        xid_ = ready.section(' ', 1).toULong();
    }
    Window xid() const { return xid_; }
    QString text() const {
        QFile file(out_);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

  private:
    QString out_;
    Child child_;
    Window xid_ = 0;
};

int ignoreXErrors(Display*, XErrorEvent*) {
    return 0;
}

// The test desktop's X server, driven like a user's keyboard.
class Keyboard {
  public:
    Keyboard() : display_(XOpenDisplay(nullptr)) { XSetErrorHandler(ignoreXErrors); }
    ~Keyboard() {
        if (display_)
            XCloseDisplay(display_);
    }
    bool isOpen() const { return display_ != nullptr; }
    void key(int keycode, bool down) {
        XTestFakeKeyEvent(display_, static_cast<unsigned>(keycode), down ? True : False,
                          CurrentTime);
        XSync(display_, False);
    }
    void focus(Window window) {
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XSync(display_, False);
    }

    Window focused() {
        Window window = None;
        int revert = 0;
        XGetInputFocus(display_, &window, &revert);
        return window;
    }

  private:
    Display* display_;
};

// `text` spoken by flite's rms voice as 16 kHz mono samples, with a short pause after it.
std::vector<std::int16_t> speech(const QString& folder, const QString& text) {
    const QString wav = folder + "/speech.wav";
    const QString raw = folder + "/speech.raw";
    if (QProcess::execute("flite", {"-voice", "rms", "-t", text, "-o", wav}) != 0 ||
        QProcess::execute("sox", {wav, "-r", "16000", "-c", "1", "-b", "16", "-e", "signed-integer",
                                  "-t", "raw", raw, "pad", "0", "0.4"}) != 0)
        return {};
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

// Plays samples into the FIFO microphone at the pace of a speaker, 100 ms at a time.
bool speak(const std::vector<std::int16_t>& samples, std::size_t from = 0,
           std::size_t to = SIZE_MAX) {
    const int fd = ::open(qgetenv("PIPEMIC").constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    constexpr std::size_t chunk = 1600;
    to = std::min(to, samples.size());
    bool ok = true;
    for (std::size_t at = from; at < to && ok; at += chunk) {
        const std::size_t n = std::min(chunk, to - at);
        ok = ::write(fd, samples.data() + at, n * 2) == static_cast<ssize_t>(n * 2);
        QThread::msleep(100); // a speaker's pace, not a wait for the app
    }
    ::close(fd);
    return ok;
}

// Whether `condition` holds within `seconds` (Vesk finishes a step just after it logs it).
bool eventually(const std::function<bool()>& condition, int seconds = 5) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > seconds * 1000)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// True once a recording stream of Vesk is open on the audio server (the hold was accepted).
bool waitForRecording(int seconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < seconds * 1000) {
        QProcess pactl;
        pactl.start("pactl", {"list", "source-outputs"});
        pactl.waitForFinished(5000);
        if (pactl.readAll().contains("Vesk"))
            return true;
        QThread::msleep(50);
    }
    return false;
}

class DictationEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testenv::hasDisplay() && testenv::hasAudioServer() &&
                    qEnvironmentVariableIsSet("PIPEMIC"))
            << "run inside scripts/test-session";
        ASSERT_TRUE(keyboard.isOpen());
        // Each test starts from a Vesk that has never run, also when the tests share a process.
        QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/Vesk").removeRecursively();
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Vesk";
        QDir().mkpath(config);
        QFile settings(config + "/Vesk.conf");
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\nonboardingComplete=true\nlocaleID=en-US\n");
        settings.close();
        samples = speech(folder.path(), kSentence);
        ASSERT_GT(samples.size(), 16000u);
    }

    // A failed test must not leave the key held for the next one.
    void TearDown() override {
        if (keyboard.isOpen())
            keyboard.key(kRightAlt, false);
    }

    // Starts vesk and waits until its hotkey is armed.
    void startVesk(const QStringList& arguments = {}) {
        ASSERT_TRUE(vesk.start(QStringLiteral(VESK_BINARY), arguments));
        ASSERT_FALSE(vesk.waitFor(QRegularExpression("Armed: hold Right Alt"), 30).isEmpty())
            << vesk.output().toStdString();
    }

    // Holds Right Alt while the sentence is spoken, then lets go.
    void holdAndSpeak() {
        keyboard.key(kRightAlt, true);
        ASSERT_TRUE(waitForRecording(5)) << vesk.output().toStdString();
        ASSERT_TRUE(speak(samples));
        keyboard.key(kRightAlt, false);
    }

    QString dictationLine() {
        return vesk.waitFor(QRegularExpression("dictation \\(transcribe\\): [^\\n]*"), 30);
    }

    QStringList history() const {
        QFile file(qEnvironmentVariable("XDG_DATA_HOME") + "/Vesk/history.json");
        QStringList texts;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QJsonValue& item : QJsonDocument::fromJson(file.readAll()).array())
                texts << item.toObject().value("text").toString();
        }
        return texts;
    }

    static QStringList recordings() {
        return QDir(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/vesk")
            .entryList({"vesk-*.wav"}, QDir::Files);
    }

    QTemporaryDir folder;
    Keyboard keyboard;
    std::vector<std::int16_t> samples;
    Child vesk;
};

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
    EXPECT_EQ(vesk.process().exitCode(), 0);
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
    EXPECT_EQ(vesk.process().exitCode(), 0);
    EXPECT_TRUE(vesk.output().contains("Stopped: hotkeys released")) << vesk.output().toStdString();
}

} // namespace
