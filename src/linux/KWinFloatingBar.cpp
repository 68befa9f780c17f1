/*
 * Writes a script to disk and has the running KWin load and start it through blocking D-Bus calls.
 * The steps depend on each other: the file must be complete before KWin is given its path, and an
 * earlier script under the same plugin name is unloaded before the new one is loaded. Failures
 * come back as a sentence for the reader, success as an empty string.
 */
#include "linux/KWinFloatingBar.h"

#include "platform/FloatingWindows.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace vesk::KWinFloatingBar {

namespace {

const QString kKWin = QStringLiteral("org.kde.KWin");
const QString kScripting = QStringLiteral("org.kde.kwin.Scripting");
// Loading, looking up and unloading must all use this one name, or an earlier run's script would
// not be found and replaced.
const QString kPluginName = QStringLiteral("org.vesk.Vesk.floating-bar");
// Holds for each call, and applyToRunningKWin() makes up to four in turn, so a KWin that hangs can
// block the calling thread for several times this long.
constexpr int kCallTimeoutMs = 2000;

QDBusMessage scripting(QDBusConnection& bus, const QString& method, const QVariantList& arguments) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kKWin, QStringLiteral("/Scripting"), kScripting, method);
    call.setArguments(arguments);
    // A timeout or refusal arrives as a message of another type than ReplyMessage, so callers
    // check type() before they read arguments.
    return bus.call(call, QDBus::Block, kCallTimeoutMs);
}

} // namespace

// The script remembers the last active window that is not the bar in `previous` and activates it
// when the bar becomes active. It forgets that window once it is closed, so focus is never handed
// to a window that is gone. The title lands inside a quoted JavaScript string unescaped, so it
// must hold no quote or backslash.
QString script() {
    // The bar is known by its application id (the desktop file's name) and its title.
    return QStringLiteral(R"(// Vesk's floating bar never keeps the keyboard focus.
const barTitle = "%1";
function isBar(client) {
    return client && client.caption === barTitle &&
        (client.desktopFileName === "org.vesk.Vesk" || client.resourceClass === "org.vesk.Vesk");
}
function place(client) {
    if (!isBar(client))
        return;
    client.keepAbove = true;
    client.onAllDesktops = true;
    client.skipTaskbar = true;
    client.skipSwitcher = true;
    client.skipPager = true;
}
let previous = isBar(workspace.activeClient) ? null : workspace.activeClient;
workspace.clientList().forEach(place);
workspace.clientAdded.connect(place);
workspace.clientRemoved.connect(function (client) {
    if (client === previous)
        previous = null;
});
workspace.clientActivated.connect(function (client) {
    if (!isBar(client)) {
        if (client)
            previous = client;
        return;
    }
    if (previous)
        workspace.activeClient = previous;
});
)")
        .arg(QLatin1String(FloatingWindows::kFloatingBarTitle));
}

QString applyToRunningKWin(QDBusConnection bus, const QString& scriptFile) {
    // The connection is tested first because interface() can be null on a bus that is not
    // connected.
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kKWin))
        return QStringLiteral("KWin does not answer on the session bus");
    QDir().mkpath(QFileInfo(scriptFile).absolutePath());
    QSaveFile file(scriptFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(script().toUtf8()) < 0 || !file.commit())
        return QStringLiteral("the script for KWin cannot be written to %1").arg(scriptFile);
    // An earlier run's script goes first: KWin keeps it until it restarts.
    const QDBusMessage loaded = scripting(bus, QStringLiteral("isScriptLoaded"), {kPluginName});
    // A failed query counts as "not loaded", and the outcome of unloading is not looked at:
    // loading is tried either way.
    if (loaded.type() == QDBusMessage::ReplyMessage && !loaded.arguments().isEmpty() &&
        loaded.arguments().first().toBool())
        scripting(bus, QStringLiteral("unloadScript"), {kPluginName});
    const QDBusMessage id = scripting(bus, QStringLiteral("loadScript"), {scriptFile, kPluginName});
    // The reply carries the script's number: 0 and above means loaded, below 0 that KWin refused.
    if (id.type() != QDBusMessage::ReplyMessage || id.arguments().isEmpty() ||
        id.arguments().first().toInt() < 0)
        return QStringLiteral("KWin did not load the script: %1").arg(id.errorMessage());
    // Loading only registers the script; it does nothing until it is started.
    const QDBusMessage started = scripting(bus, QStringLiteral("start"), {});
    if (started.type() != QDBusMessage::ReplyMessage)
        return QStringLiteral("KWin did not run the script: %1").arg(started.errorMessage());
    return {};
}

} // namespace vesk::KWinFloatingBar
