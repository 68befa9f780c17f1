#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariant>

// What every xdg-desktop-portal interface Vesk speaks to shares: where the portal is, how Vesk
// names itself to it, and where a request's answer will come from.
namespace vesk::DesktopPortal {

inline const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
inline const QString kSession = QStringLiteral("org.freedesktop.portal.Session");
// The id the desktop knows Vesk by (its desktop entry is org.vesk.Vesk.desktop).
inline constexpr const char* kAppId = "org.vesk.Vesk";
inline constexpr int kCallTimeoutMs = 2000;

// Tells the portal which application this connection is, before any other call on it. Portals
// older than the host registry answer with an unknown method and know the app by its process
// instead, which is all they need.
void registerApp(QDBusConnection& bus);

// A property of one of the portal's interfaces (such as its "version"); invalid when the portal
// or the interface is missing.
QVariant property(QDBusConnection& bus, const QString& interface, const QString& name);

// The object a request made with `handleToken` on `bus` answers on, known before the call so
// that its Response is listened to before it can arrive.
QString requestPath(const QDBusConnection& bus, const QString& handleToken);

// An object path as a portal's answer holds it (an object path, or a string in older ones).
QString objectPath(const QVariant& value);

} // namespace vesk::DesktopPortal
