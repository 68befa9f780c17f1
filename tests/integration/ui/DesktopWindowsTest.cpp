// The tray item and the floating bar on the test desktop (scripts/test-session: X server and
// session bus; fails without them). The tray menu is read and clicked over D-Bus the way a panel
// does it; the bar must leave the keyboard focus, and the caret, in the window being typed in.
#include "linux/X11FloatingWindows.h"
#include "ui/bar/FloatingBar.h"
#include "ui/bar/FloatingBarController.h"
#include "ui/tray/StatusItemController.h"

#include "../../unit/ui/UiFixture.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace vesk {
namespace {

// An upper limit for each wait, not a pause: the waits return as soon as their condition holds.
constexpr int kDeadlineMs = 15000;

// A helper program whose output is read line by line while Qt's event loop keeps running (the
// tray item must answer the host's calls meanwhile).
class Helper {
  public:
    // Errors of the helper go straight to the test's own error stream, so line() sees nothing but
    // standard output. The channel mode has to be set before the start to take effect.
    bool start(const QString& program, const QStringList& arguments) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(program, arguments);
        return process_.waitForStarted(5000);
    }
    // A failed ASSERT returns from the test early, so the helper may still be running here. It is
    // killed and waited for, so that it doesn't outlive the test.
    ~Helper() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    // The rest of the first line that starts with `prefix`, waiting for it.
    std::optional<QString> line(const QString& prefix) {
        std::optional<QString> found;
        (void)QTest::qWaitFor(
            [&] {
                output_ += QString::fromUtf8(process_.readAllStandardOutput());
                for (const QString& line : output_.split('\n')) {
                    // The prefix must be a whole word: "menu" matches "menu [...]" but not
                    // "menus". A line that is just the prefix gives an empty string, which still
                    // counts as found.
                    if (line.startsWith(prefix + ' ') || line == prefix) {
                        found = line.mid(prefix.size()).trimmed();
                        // Drops the line and everything before it, so the next call sees later
                        // output only. Callers must therefore ask for lines in the order they are
                        // printed. `line` stays valid, because the loop runs over the list that
                        // split() made and not over output_.
                        output_.remove(0, output_.indexOf(line) + line.size());
                        return true;
                    }
                }
                // A helper that has ended stops the wait early. The wait then reports success
                // without a line, which is why its result is ignored and `found` alone decides.
                return process_.state() == QProcess::NotRunning;
            },
            kDeadlineMs);
        return found;
    }
    // What line() has not yet consumed, for failure messages.
    QString output() const { return output_; }

  private:
    QProcess process_;
    QString output_;
};

// Turns the host's JSON menu into one string per entry, so that a whole menu compares as a list.
// An entry labelled "Show bar" that is enabled and checked becomes "[x] Show bar". Text that is
// not a JSON array gives an empty list.
QStringList describe(const QString& json) {
    QStringList shown;
    for (const QJsonValue& value : QJsonDocument::fromJson(json.toUtf8()).array()) {
        const QJsonObject entry = value.toObject();
        if (entry.value("separator").toBool()) {
            shown << "--";
            continue;
        }
        QString text = entry.value("label").toString();
        if (entry.value("checked").toBool())
            text.prepend("[x] ");
        // A missing "enabled" reads as false and shows as off. This prefix is added last, so an
        // entry that is both reads "(off) [x] ...".
        if (!entry.value("enabled").toBool())
            text.prepend("(off) ");
        shown << text;
    }
    return shown;
}

// Holds an X connection separate from Qt's, to send input and read window state from outside the
// toolkit. Window ids are valid across connections, so the bar's winId() can be used on it.
class DesktopWindowsTest : public UiFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(testenv::hasDisplay() && qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
            << "run inside scripts/test-session";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override {
        // TearDown also runs when SetUp failed, and then the display may never have been opened.
        if (display)
            XCloseDisplay(display);
    }

    Window focused() const {
        Window window = 0;
        int revert = 0;
        XGetInputFocus(display, &window, &revert);
        return window;
    }
    // Presses and releases one key, which goes to whichever window has the focus. No modifier is
    // held, so only symbols on the unshifted level come out as asked: XK_A would type "a".
    void key(KeySym symbol) {
        const KeyCode code = XKeysymToKeycode(display, symbol);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        // Sends the queued requests and returns once the server has processed them.
        XSync(display, False);
    }
    void click(QPoint global) {
        // Screen -1 means the one the pointer is on. The point is taken as X pixels, which equal
        // Qt's global coordinates at a scale factor of 1.
        XTestFakeMotionEvent(display, -1, global.x(), global.y(), CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
    }
    // Reads up to 64 items of a property in 32-bit format. A property that is absent or of another
    // type gives an empty list.
    std::vector<unsigned long> property(Window window, const char* name, Atom type) {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> values;
        if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False,
                               type, &actual, &format, &count, &remaining, &data) == Success &&
            data) {
            // Xlib hands 32-bit items out as longs, sign-extended.
            const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
            // On a 64-bit system 0xFFFFFFFF arrives as 0xFFFFFFFFFFFFFFFF; the mask brings it
            // back, so it compares equal to the expected value.
            for (unsigned long i = 0; i < count; ++i)
                values.push_back(items[i] & 0xFFFFFFFFUL);
            XFree(data);
        }
        return values;
    }

    Display* display = nullptr;
};

TEST_F(DesktopWindowsTest, TrayMenuIsReadAndClickedOverDBus) {
    Helper host;
    ASSERT_TRUE(host.start("/usr/bin/python3", {VESK_UI_TESTS_DIR "/tray_host.py",
                                                "Paste last transcript", "Show bar"}));
    ASSERT_TRUE(host.line("watching")) << host.output().toStdString();
    // Qt picks its D-Bus tray only when a watcher is there as the first tray icon is made.
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());

    StatusItemController item(*state, *prefs, hub, updates, actions);
    // Set before install(), so the tooltip the host reads first is already the one for listening.
    state->setPhase(Phase::recording);
    item.install();

    const std::optional<QString> toolTip = host.line("tooltip");
    ASSERT_TRUE(toolTip) << host.output().toStdString();
    EXPECT_TRUE(toolTip->contains("Vesk is listening")) << toolTip->toStdString();
    const std::optional<QString> menu = host.line("menu");
    ASSERT_TRUE(menu) << host.output().toStdString();
    EXPECT_EQ(describe(*menu),
              QStringList({"Open Hub", "Paste last transcript", "Show bar", "--", "Dictionary…",
                           "Settings…", "--", "(off) Double-hold writes", "[x] Follow Settings",
                           "Spanish (ES)", "English (EN)", "--", "(off) Check for Updates…", "--",
                           "Quit Vesk"}));

    // Each call consumes one "clicked" line, so the two together wait for both clicks.
    ASSERT_TRUE(host.line("clicked")) << host.output().toStdString();
    ASSERT_TRUE(host.line("clicked")) << host.output().toStdString();
    // The first menu was consumed above, so this is the one reported after the clicks.
    const std::optional<QString> after = host.line("menu");
    ASSERT_TRUE(after) << host.output().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !actions.calls.isEmpty(); }, kDeadlineMs));
    // Only the paste goes through `actions`; the click on "Show bar" shows up in the preferences
    // and as the entry's check mark.
    EXPECT_EQ(actions.calls, QStringList{"paste"});
    EXPECT_TRUE(prefs->showBarAlways());
    EXPECT_TRUE(describe(*after).contains("[x] Show bar"));
}

TEST_F(DesktopWindowsTest, BarLeavesTheFocusAndTheCaretInTheWindowBeingTypedIn) {
    QTemporaryDir folder;
    const QString textFile = folder.path() + "/entry.txt";
    Helper entry;
    ASSERT_TRUE(
        entry.start("/usr/bin/python3", {VESK_E2E_DIR "/entry_window.py", "entry", textFile}));
    const std::optional<QString> ready = entry.line("ready");
    ASSERT_TRUE(ready) << entry.output().toStdString();
    // The helper prints its window id in decimal; toULong() would turn any other form into 0.
    const Window entryWindow = ready->toULong();
    XSetInputFocus(display, entryWindow, RevertToParent, CurrentTime);
    XSync(display, False);
    // Reads the file afresh on each poll. A file that isn't there yet counts as empty text, so the
    // wait simply goes on.
    auto text = [&] {
        QFile file(textFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // Proves that keys reach the entry before the bar exists, so a later failure can be put down
    // to the bar.
    key(XK_a);
    ASSERT_TRUE(QTest::qWaitFor([&] { return text() == "a"; }, kDeadlineMs));

    // Declared before the controller that uses it, and so destroyed after it.
    X11FloatingWindows floatingWindows;
    FloatingBarController controller(*state, *prefs, desktop, floatingWindows);
    controller.show();
    FloatingBar& bar = *controller.bar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // The bar asks to be on every workspace and out of the taskbar.
    EXPECT_EQ(property(bar.winId(), "_NET_WM_DESKTOP", XA_CARDINAL),
              std::vector<unsigned long>{0xFFFFFFFFUL});
    const std::vector<unsigned long> states = property(bar.winId(), "_NET_WM_STATE", XA_ATOM);
    for (const char* wanted :
         {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE"}) {
        // With False the atom is created if nobody has used it yet, so a missing state fails the
        // search below under its own name.
        const Atom atom = XInternAtom(display, wanted, False);
        EXPECT_NE(std::find(states.begin(), states.end(), atom), states.end()) << wanted;
    }
    EXPECT_EQ(focused(), entryWindow);

    // A click on the name steps the pin: the bar got it, and the focus stayed where it was.
    click(bar.mapToGlobal(bar.labelArea().center().toPoint()));
    // The pin appears only if the click landed, so the focus checks below can't pass because of a
    // click that missed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->sessionPin().has_value(); }, kDeadlineMs));
    EXPECT_EQ(focused(), entryWindow);
    EXPECT_EQ(QGuiApplication::focusWindow(), nullptr);
    // "ab" needs both focus and caret unchanged: with the focus lost the text stays "a", and with
    // the caret at the start it becomes "ba".
    key(XK_b);
    EXPECT_TRUE(QTest::qWaitFor([&] { return text() == "ab"; }, kDeadlineMs))
        << text().toStdString();
}

} // namespace
} // namespace vesk
