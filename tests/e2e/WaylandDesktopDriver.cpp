/*
 * Sends text requests to a Python helper process and blocks for a one-line reply to each. The
 * public calls only build the request; command() does the exchange and keeps the reply for
 * lastAnswer().
 */
#include "WaylandDesktopDriver.h"

#include <QDeadlineTimer>

namespace e2e {

WaylandDesktopDriver::WaylandDesktopDriver() {
    // Keeps the helper's stderr out of the replies read from stdout.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start("/usr/bin/python3", {VESK_E2E_DIR "/wayland_desktop.py"});
    process_.waitForStarted(10000);
}

WaylandDesktopDriver::~WaylandDesktopDriver() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000))
        process_.kill();
    // Reaps the helper after a kill; returns at once if it has already ended.
    process_.waitForFinished(5000);
}

bool WaylandDesktopDriver::command(const QString& line) {
    answer_.clear();
    // A failed start also shows up here, since the constructor ignores its wait's result.
    if (process_.state() != QProcess::Running) {
        answer_ = QStringLiteral("the driver is not running");
        return false;
    }
    process_.write((line + "\n").toUtf8());
    const QDeadlineTimer deadline(30000);
    while (!process_.canReadLine() && !deadline.hasExpired())
        process_.waitForReadyRead(50);
    // With no reply by the deadline this is empty, so the command fails.
    answer_ = QString::fromUtf8(process_.readLine()).trimmed();
    return answer_ == QLatin1String("ok");
}

bool WaylandDesktopDriver::focus(qint64 pid) {
    return command(QStringLiteral("focus %1").arg(pid));
}

bool WaylandDesktopDriver::press(unsigned keysym) {
    // The keysym goes out in decimal: kPauseKeysym (0xff13) gives "press 65299".
    return command(QStringLiteral("press %1").arg(keysym));
}

bool WaylandDesktopDriver::release(unsigned keysym) {
    return command(QStringLiteral("release %1").arg(keysym));
}

bool WaylandDesktopDriver::leaveOldShortcutGroup(const QString& token) {
    return command(QStringLiteral("old-group ") + token);
}

bool WaylandDesktopDriver::freeShortcutGroup(const QString& name) {
    return command(QStringLiteral("free-group ") + name);
}

bool WaylandDesktopDriver::allowTyping() {
    return command(QStringLiteral("allow-typing"));
}

} // namespace e2e
