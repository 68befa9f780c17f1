/*
 * Blocking D-Bus helpers for the desktop portal, each call bounded by `kCallTimeoutMs`, plus two
 * functions that work out object paths without calling the bus.
 */
#include "linux/DesktopPortal.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace vesk::DesktopPortal {

void registerApp(QDBusConnection& bus) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.host.portal.Registry"),
        QStringLiteral("Register"));
    call << QString::fromLatin1(kAppId) << QVariantMap();
    // The reply is dropped, so a failed registration goes unnoticed; waiting for it keeps later
    // calls from overtaking it.
    bus.call(call, QDBus::Block, kCallTimeoutMs);
}

QVariant property(QDBusConnection& bus, const QString& interface, const QString& name) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << interface << name;
    const QDBusMessage reply = bus.call(get, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // `Get` wraps its answer in a D-Bus variant, which is taken off so that callers see the plain
    // value.
    return reply.arguments().first().value<QDBusVariant>().variant();
}

QString requestPath(const QDBusConnection& bus, const QString& handleToken) {
    // The caller's unique name without its colon, dots turned into underscores.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    // A connection named ":1.42" with the token "t1" gives a path ending in "request/1_42/t1".
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, handleToken);
}

QString objectPath(const QVariant& value) {
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace vesk::DesktopPortal
