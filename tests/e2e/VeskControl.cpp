/*
 * Sends one blocking D-Bus method call per control and reduces the reply to a bool; anything a
 * successful reply carries is dropped.
 */
#include "VeskControl.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <cstdio>

namespace e2e {

bool control(const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.vesk.Vesk"),
                                                          QStringLiteral("/org/vesk/Vesk"),
                                                          QStringLiteral("org.vesk.Vesk"), method);
    message.setArguments(arguments);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message);
    // Qt also returns an ErrorMessage when nobody answers on that name or the wait times out.
    if (reply.type() == QDBusMessage::ErrorMessage) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(method),
                     qPrintable(reply.errorMessage()));
        std::fflush(stderr);
        return false;
    }
    return true;
}

} // namespace e2e
