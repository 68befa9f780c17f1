/*
 * Drives a real desktop from a test: it runs programs as child processes, presses keys and moves
 * focus through X, plays speech into a microphone fifo and reads back the files Vesk leaves. Text
 * from a child is gathered in one buffer, which the waiting calls search again from its start. The
 * folders come from the XDG variables at the time of each call, so these must be set before a
 * profile is written or a child started. A run goes in order: profile, focus, armed Vesk, key
 * down, recording open, speech, key up. Failures come back as false or empty results.
 */
#include "DesktopHarness.h"

#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace e2e {

// Standard error is merged into standard output, so one pattern search covers both.
Child::Child(QStringList environment) : environment_(std::move(environment)) {
    process_.setProcessChannelMode(QProcess::MergedChannels);
}

// Can block for about ten seconds: five for the child to end on the polite request, then five more
// after the kill.
Child::~Child() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool Child::start(const QString& program, const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Each entry is NAME=value, split at the first equals sign, so "A=b=c" sets A to "b=c". An
    // entry replaces an inherited variable of the same name.
    for (const QString& pair : std::as_const(environment_))
        env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    process_.setProcessEnvironment(env);
    process_.start(program, arguments);
    return process_.waitForStarted(10000);
}

// Returns the first match in everything the child has printed so far, so a line from long ago
// satisfies it at once. To wait for a repeated line, use waitForMatches. An empty result means the
// time ran out or the child ended.
QString Child::waitFor(const QRegularExpression& pattern, int seconds) {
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

// `count` is the total since the child started, not the number of new matches. The list may be
// longer than that, or shorter after a timeout or the child's end. A count of 0 returns at once
// with what is there.
QStringList Child::waitForMatches(const QRegularExpression& pattern, int count, int seconds) {
    QElapsedTimer timer;
    timer.start();
    while (true) {
        output_ += process_.readAll();
        QStringList found;
        for (const QRegularExpressionMatch& match : pattern.globalMatch(QString::fromUtf8(output_)))
            found << match.captured(0);
        if (found.size() >= count || timer.elapsed() > seconds * 1000 ||
            process_.state() == QProcess::NotRunning)
            return found;
        process_.waitForReadyRead(100);
    }
}

QString Child::output() {
    output_ += process_.readAll();
    return QString::fromUtf8(output_);
}

// Reads until the child has been quiet for 50 ms, whereas output() takes just what has already
// arrived.
QString Child::drainedOutput() {
    while (process_.waitForReadyRead(50))
        output_ += process_.readAll();
    return output();
}

GtkEntryWindow::GtkEntryWindow(const QString& folder, const QString& title)
    : out_(folder + "/" + title + ".txt") {
    if (!child_.start("/usr/bin/python3",
                      {QStringLiteral(VESK_E2E_DIR "/entry_window.py"), title, out_}))
        return;
    // A line "ready 123" gives the window id 123; a timeout gives an empty string and so the id 0.
    const QString ready = child_.waitFor(QRegularExpression("ready (\\d+)"), 20);
    xid_ = ready.section(' ', 1).toULong();
}

QString GtkEntryWindow::text() const {
    QFile file(out_);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

namespace {
// Xlib's default handler ends the process on a protocol error. Here a window may close between
// being listed and being asked about, so the error is dropped and the failed call's result tells
// the caller.
int ignoreXErrors(Display*, XErrorEvent*) {
    return 0;
}
} // namespace

Keyboard::Keyboard() : display_(XOpenDisplay(nullptr)) {
    // The handler belongs to the whole process, not to this display connection.
    XSetErrorHandler(ignoreXErrors);
}

Keyboard::~Keyboard() {
    if (display_)
        XCloseDisplay(display_);
}

void Keyboard::key(int keycode, bool down) {
    XTestFakeKeyEvent(display_, static_cast<unsigned>(keycode), down ? True : False, CurrentTime);
    // XSync waits until the server has handled the event, so pauses the caller makes between keys
    // are real gaps between presses.
    XSync(display_, False);
}

void Keyboard::focus(Window window) {
    // If the window later closes, focus goes to its nearest viewable ancestor. Errors are ignored,
    // so a caller that depends on the focus has to check focused().
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
}

Window Keyboard::focused() {
    Window window = None;
    int revert = 0;
    XGetInputFocus(display_, &window, &revert);
    return window;
}

bool Keyboard::floatingBarShown() {
    const Atom desktop = XInternAtom(display_, "_NET_WM_DESKTOP", False);
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    // Lists the direct children of the root window; windows nested deeper are not looked at.
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
        return false;
    bool shown = false;
    for (unsigned i = 0; i < count && !shown; ++i) {
        XWindowAttributes attributes;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // A window without the property still gives Success, but with no items, which the item
        // count below rules out.
        if (!XGetWindowAttributes(display_, children[i], &attributes) ||
            attributes.map_state != IsViewable ||
            XGetWindowProperty(display_, children[i], desktop, 0, 1, False, XA_CARDINAL, &type,
                               &format, &items, &after, &data) != Success)
            continue;
        // Only the bar asks to be on every workspace (0xFFFFFFFF; Xlib hands 32-bit items over
        // as longs, which may come sign-extended).
        shown = data && items == 1 &&
                (*reinterpret_cast<unsigned long*>(data) & 0xFFFFFFFFUL) == 0xFFFFFFFFUL;
        if (data)
            XFree(data);
    }
    if (children)
        XFree(children);
    return shown;
}

std::vector<std::int16_t> speech(const QString& folder, const QString& text) {
    const QString wav = folder + "/speech.wav";
    if (QProcess::execute("flite", {"-voice", "rms", "-t", text, "-o", wav}) != 0)
        return {};
    return recorded(folder, wav);
}

// Converts to 16 kHz mono samples of 16 bits and adds 0.4 s of silence (6400 samples) at the end.
// An empty vector means that a step failed.
std::vector<std::int16_t> recorded(const QString& folder, const QString& audioFile) {
    const QString raw = folder + "/speech.raw";
    if (QProcess::execute("sox", {audioFile, "-r", "16000", "-c", "1", "-b", "16", "-e",
                                  "signed-integer", "-t", "raw", raw, "pad", "0", "0.4"}) != 0)
        return {};
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

bool speak(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    return speakInto(qEnvironmentVariable("PIPEMIC"), samples, from, to);
}

// Sends the samples from `from` up to but not including `to`, which is cut to the length of the
// speech. Blocks for about as long as the speech lasts.
bool speakInto(const QString& fifo, const std::vector<std::int16_t>& samples, std::size_t from,
               std::size_t to) {
    // Without O_NONBLOCK, opening a fifo that nobody reads would hang. With it the open fails at
    // once, and a full fifo makes the write fail instead of stalling.
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // 1600 samples are 100 ms at 16 kHz, matching the sleep below; change them together. 4000
    // samples go out as 1600, 1600 and 800.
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

// The condition is tested at least once, and its own running time counts towards the limit but is
// not cut short.
bool eventually(const std::function<bool()>& condition, int seconds) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > seconds * 1000)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// False also when pactl fails or the audio server is down, since there is then no listing to
// search.
bool recordingOpen() {
    QProcess pactl;
    pactl.start("pactl", {"list", "source-outputs"});
    pactl.waitForFinished(5000);
    return pactl.readAll().contains("Vesk");
}

bool waitForRecording(int seconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < seconds * 1000) {
        if (recordingOpen())
            return true;
        QThread::msleep(50);
    }
    return false;
}

// On failure `problem` holds the reason and the constructor returns early, without giving the
// entry window the focus.
BenchDesktop::BenchDesktop(const QString& benchmark, const QString& folder, const QString& title,
                           const QString& sentence) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("PIPEMIC") ||
        !QDBusConnection::sessionBus().isConnected()) {
        problem = benchmark + ": run it inside scripts/test-session";
        return;
    }
    entry.emplace(folder, title);
    samples = speech(folder, sentence);
    // The profile comes last in the chain, so the old data is deleted only once the other parts
    // are ready.
    if (!keyboard.isOpen() || !entry->isOpen() || samples.empty() || !writeFreshProfile()) {
        problem = benchmark +
                  ": the desktop is not ready (X display, entry window, flite and sox, "
                  "settings)\n" +
                  entry->process().output();
        return;
    }
    keyboard.focus(entry->xid());
}

// Call it before starting children, which copy the environment as they start.
void isolateUserFolders(const QString& root) {
    for (const char* name :
         {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString dir = root + "/" + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        // The XDG rules require the runtime folder to be open to its owner alone; the others get
        // the same mode.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
        qputenv(name, QFile::encodeName(dir));
    }
    qputenv("HOME", QFile::encodeName(root));
}

// Deletes Vesk's data folder with its history and overwrites the settings, so the XDG variables
// must already point at test folders. `languageSettings` holds further lines for the General
// section.
bool writeFreshProfile(const QByteArray& languageSettings) {
    QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/Vesk").removeRecursively();
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Vesk";
    QDir().mkpath(config);
    QFile settings(config + "/Vesk.conf");
    const QByteArray lines = "[General]\nonboardingComplete=true\n" + languageSettings + "\n";
    return settings.open(QIODevice::WriteOnly) && settings.write(lines) == lines.size();
}

bool startArmed(Child& vesk, const QString& program, const QStringList& arguments) {
    return vesk.start(program, arguments) &&
           !vesk.waitFor(QRegularExpression("Armed: hold Right Alt"), 30).isEmpty();
}

// Keeps the order of the file. A missing or unparsable file gives an empty list, the same as an
// empty history.
std::vector<HistoryEntry> historyEntries() {
    QFile file(qEnvironmentVariable("XDG_DATA_HOME") + "/Vesk/history.json");
    std::vector<HistoryEntry> entries;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QJsonValue& item : QJsonDocument::fromJson(file.readAll()).array()) {
            const QJsonObject object = item.toObject();
            entries.push_back({object.value("id").toString(), object.value("text").toString()});
        }
    }
    return entries;
}

// A missing folder gives an empty list too.
QStringList recordings() {
    return QDir(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/vesk")
        .entryList({"vesk-*.wav"}, QDir::Files);
}

} // namespace e2e
