/*
 * Finds the shortcut groups that earlier runs left in Plasma's registry and asks the registry over
 * D-Bus to clean them up. The component list is fetched first, then filtered by name, so groups of
 * other programs are never touched. A failure on the way gives a shorter or empty list, not an
 * error.
 */
#include "linux/PlasmaShortcutGroups.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QRegularExpression>

namespace vesk::PlasmaShortcutGroups {

namespace {

const QString kRegistry = QStringLiteral("org.kde.kglobalaccel");
// Applies to each blocking call separately: with three matching groups, the four calls can hold
// the caller for up to 8 seconds.
constexpr int kCallTimeoutMs = 2000;

} // namespace

// Anchored at both ends: "vesk1234_1" matches, while "vesk" and "vesk_1" do not.
bool isPerRunGroup(const QString& component) {
    static const QRegularExpression perRun(QStringLiteral("^vesk[0-9]+_[0-9]+$"));
    return perRun.match(component).hasMatch();
}

QStringList releaseStaleGroups(QDBusConnection& bus) {
    QStringList released;
    // Asking the name's owner starts no service: elsewhere the registry stays unstarted.
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kRegistry))
        return released;
    const QDBusMessage reply =
        bus.call(QDBusMessage::createMethodCall(kRegistry, QStringLiteral("/kglobalaccel"),
                                                QStringLiteral("org.kde.KGlobalAccel"),
                                                QStringLiteral("allComponents")),
                 QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return released;
    const auto components = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().first());
    for (const QDBusObjectPath& component : components) {
        // The group's name is the last part of its object path: "/component/vesk1234_1" gives
        // "vesk1234_1".
        const QString name = component.path().section(QLatin1Char('/'), -1);
        if (!isPerRunGroup(name))
            continue;
        const QDBusMessage cleaned = bus.call(
            QDBusMessage::createMethodCall(kRegistry, component.path(),
                                           QStringLiteral("org.kde.kglobalaccel.Component"),
                                           QStringLiteral("cleanUp")),
            QDBus::Block, kCallTimeoutMs);
        if (cleaned.type() == QDBusMessage::ReplyMessage)
            released << name;
    }
    return released;
}

} // namespace vesk::PlasmaShortcutGroups
