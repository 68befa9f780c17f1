// Driving the test desktop as a user does, for the end-to-end tests and the soak benchmark: the
// real vesk and other programs as child processes, the test desktop's keyboard (XTest) and
// screen, its FIFO microphone, and the files Vesk keeps (settings, history, recordings) under
// the current XDG folders. Needs scripts/test-session (X server, session bus, accessibility bus,
// audio server with the FIFO microphone $PIPEMIC). Free of any test framework: the callers
// judge what they see.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The two X11 types used here, declared as Xlib declares them: Xlib.h itself defines macros
// (None, Bool, Status) that break the Qt headers a test includes after this one.
typedef struct _XDisplay Display;
typedef unsigned long Window;

namespace e2e {

constexpr int kRightAlt = 108;
constexpr int kEscape = 9;

// Reads a process's output as it comes and waits, with a deadline, for what the caller expects.
class Child {
  public:
    // `environment` ("NAME=value") adds to the caller's own environment as it is at start().
    explicit Child(QStringList environment = {});
    ~Child();
    bool start(const QString& program, const QStringList& arguments);
    // The first match of `pattern` in the output, waiting up to `seconds` for it.
    QString waitFor(const QRegularExpression& pattern, int seconds);
    // Every match of `pattern` in the output once there are at least `count`, waiting up to
    // `seconds` for them (fewer when the time is up or the process ended).
    QStringList waitForMatches(const QRegularExpression& pattern, int count, int seconds);
    QString output();
    // The output with everything the process has written so far (until it pauses for 50 ms).
    QString drainedOutput();
    QProcess& process() { return process_; }

  private:
    QStringList environment_;
    QProcess process_;
    QByteArray output_;
};

// A GTK window with one entry; its text is read from the file the window keeps up to date.
class GtkEntryWindow {
  public:
    GtkEntryWindow(const QString& folder, const QString& title);
    // False when the window did not come up; its output says why.
    bool isOpen() const { return xid_ != 0; }
    Window xid() const { return xid_; }
    QString text() const;
    Child& process() { return child_; }

  private:
    QString out_;
    Child child_;
    Window xid_ = 0;
};

// The test desktop's X server, driven like a user's keyboard and looked at like their screen.
class Keyboard {
  public:
    Keyboard();
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;
    bool isOpen() const { return display_ != nullptr; }
    void key(int keycode, bool down);
    void focus(Window window);
    Window focused();
    // Whether Vesk's floating bar (its window on every workspace) is on the screen.
    bool floatingBarShown();

  private:
    Display* display_;
};

// `text` spoken by flite's rms voice as 16 kHz mono samples, with a short pause after it.
std::vector<std::int16_t> speech(const QString& folder, const QString& text);
// An audio file (any format sox reads) as 16 kHz mono samples, with the same pause after it.
std::vector<std::int16_t> recorded(const QString& folder, const QString& audioFile);
// Plays samples into the FIFO microphone at the pace of a speaker, 100 ms at a time.
bool speak(const std::vector<std::int16_t>& samples, std::size_t from = 0,
           std::size_t to = SIZE_MAX);
// The same into the FIFO `fifo` of another microphone.
bool speakInto(const QString& fifo, const std::vector<std::int16_t>& samples, std::size_t from = 0,
               std::size_t to = SIZE_MAX);
// Whether `condition` holds within `seconds` (Vesk finishes a step just after it logs it).
bool eventually(const std::function<bool()>& condition, int seconds = 5);
// Whether a recording stream of Vesk is open on the audio server now.
bool recordingOpen();
// True once a recording stream of Vesk is open on the audio server (the hold was accepted).
bool waitForRecording(int seconds);

// Points the XDG folders and HOME into `root`, so that everything Vesk keeps goes there and
// never into the user's folders; the test desktop's bus and audio server stay.
void isolateUserFolders(const QString& root);
// Makes the next vesk start as one that has never run, its walkthrough done and English its
// language (or the languages `languageSettings`, "key=value" lines, set): no data folder, fresh
// settings. False when the settings cannot be written.
bool writeFreshProfile(const QByteArray& languageSettings = "localeID=en-US");
// Starts `program` (a vesk) and waits until its hotkey is armed.
bool startArmed(Child& vesk, const QString& program, const QStringList& arguments = {});

// What a benchmark on the test desktop starts from: its keyboard, one GTK entry window (`title`)
// with the focus, `sentence` spoken as samples, and a fresh profile; made in `folder`.
struct BenchDesktop {
    BenchDesktop(const QString& benchmark, const QString& folder, const QString& title,
                 const QString& sentence);
    // Why the benchmark cannot run (outside scripts/test-session, or a part of the desktop did
    // not come up), starting with the benchmark's name; empty when it can.
    QString problem;
    Keyboard keyboard;
    std::optional<GtkEntryWindow> entry;
    std::vector<std::int16_t> samples;
};

struct HistoryEntry {
    QString id;
    QString text;
};
// The history file's entries, newest first.
std::vector<HistoryEntry> historyEntries();
// The recordings on disk.
QStringList recordings();

} // namespace e2e
