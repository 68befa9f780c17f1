#include "TextTarget.h"

#include "linux/AtspiAccessible.h"
#include "linux/AtspiBus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include "linux/XConnection.h"

namespace {

QString hex(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toHex());
}

QString fromHex(QStringView hex) {
    return QString::fromUtf8(QByteArray::fromHex(hex.toLatin1()));
}

// Whether the application of process `pid` is on the accessibility bus yet: it registers there
// on its own time after its window shows.
bool onAccessibilityBus(vesk::AtspiBus& bus, qint64 pid) {
    for (vesk::AtspiAccessible& application : vesk::AtspiAccessible::desktop(bus).children()) {
        if (application.processId() == pid)
            return true;
    }
    return false;
}

// Runs the test's own event loop for a moment between two looks at the other process: the test
// may be serving the clipboard it is waiting on.
void pump() {
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

TextTarget::TextTarget(Toolkit toolkit) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(toolkit == Toolkit::gtk ? GTK_TEXT_TARGET : QT_TEXT_TARGET, QStringList());
    if (!process_.waitForStarted(10000))
        return;
    const QString line = ask(QString());
    if (!line.startsWith("ready "))
        return;
    vesk::AtspiBus bus;
    const QDeadlineTimer deadline(10000);
    while (!onAccessibilityBus(bus, process_.processId()) && !deadline.hasExpired())
        pump();
    if (!deadline.hasExpired())
        window_ = line.mid(6).toULongLong();
}

TextTarget::~TextTarget() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.write("quit\n");
    if (!process_.waitForFinished(5000))
        process_.kill();
    process_.waitForFinished(5000);
}

QString TextTarget::ask(const QString& line) {
    if (!line.isEmpty())
        process_.write((line + "\n").toUtf8());
    const QDeadlineTimer deadline(10000);
    while (!process_.canReadLine() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        process_.waitForReadyRead(20);
    }
    return QString::fromUtf8(process_.readLine()).trimmed();
}

void TextTarget::set(const QString& field, const QString& text) {
    ask("set " + field + " " + hex(text));
}

void TextTarget::select(const QString& field, int start, int end) {
    ask(QStringLiteral("select %1 %2 %3").arg(field).arg(start).arg(end));
}

void TextTarget::caret(const QString& field, int position) {
    ask(QStringLiteral("caret %1 %2").arg(field).arg(position));
}

bool TextTarget::focus(const QString& field) {
    ask("focus " + field);
    const QString desktop = qEnvironmentVariable("VESK_TEST_WAYLAND");
    if (desktop == "kde" || desktop == "gnome")
        return focusOnWaylandDesktop(field);
    if (qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsEmpty("SWAYSOCK"))
        return focusOnSway(field);
    const vesk::XConnection display = vesk::openXConnection();
    if (!display)
        return false;
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        // No window manager runs on the test desktop: the window gets the input focus directly,
        // again until it has it (a window that is not mapped yet refuses it).
        {
            vesk::XErrorTrap trap(display.get());
            XSetInputFocus(display.get(), Window(window_), RevertToParent, CurrentTime);
        }
        if (ask("focused") == "focused " + field)
            return true;
        pump();
    }
    return false;
}

bool TextTarget::focusOnSway(const QString& field) {
    // A new window on sway is shown but not focused: the compositor is asked to focus it.
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QProcess::execute("swaymsg", {"-q", QStringLiteral("[pid=%1] focus").arg(pid())});
        if (ask("focused") == "focused " + field)
            return true;
        pump();
    }
    return false;
}

bool TextTarget::focusOnWaylandDesktop(const QString& field) {
    // KWin and GNOME Shell show a new window without the focus: the desktop's own interface
    // gives it (tests/e2e/wayland_desktop.py).
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QProcess driver;
        driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        driver.start("/usr/bin/python3", {VESK_SOURCE_DIR "/tests/e2e/wayland_desktop.py"});
        driver.write(QStringLiteral("focus %1\n").arg(pid()).toLatin1());
        driver.closeWriteChannel();
        driver.waitForFinished(10000);
        if (hasFocus(field))
            return true;
        pump();
    }
    return false;
}

bool TextTarget::hasFocus(const QString& field) {
    return ask("focused") == "focused " + field;
}

QString TextTarget::value(const QString& field) {
    const QString line = ask("get " + field);
    return line.startsWith("value") ? fromHex(QStringView(line).mid(5).trimmed()) : line;
}

int TextTarget::position(const QString& field) {
    return ask("position " + field).mid(9).toInt();
}

QString TextTarget::valueOnceEqual(const QString& field, const QString& expected) {
    const QDeadlineTimer deadline(8000);
    QString last = value(field);
    while (last != expected && !deadline.hasExpired()) {
        pump();
        last = value(field);
    }
    return last;
}

QString TextTarget::clipboard() {
    QProcess reader;
    reader.start(QT_TEXT_TARGET, {"--print-clipboard"});
    // Its questions to the clipboard's owner may be for this process: keep serving meanwhile.
    const QDeadlineTimer deadline(10000);
    while (!reader.waitForFinished(20) && !deadline.hasExpired())
        QCoreApplication::processEvents();
    return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
}

void TextTarget::copyRichText() {
    ask("clip-set-multi");
}

void TextTarget::copy(const QString& text) {
    ask("clip-set " + hex(text));
}

void TextTarget::dropKeysOf(const QString& character) {
    ask("drop " + hex(character));
}
