/*
 * Builds the window rules that make sway float the bar, and hands them to a running sway. Both
 * lists share one window match and one set of commands, and differ in the quoting of the
 * for_window commands. The config form is only returned, while the IPC form is what gets sent, one
 * request per rule, and each answer is checked before the next goes out.
 */
#include "linux/SwayWindowRules.h"

#include "linux/SwayIpc.h"
#include "platform/FloatingWindows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vesk::SwayWindowRules {

namespace {

// The application id is the desktop file's name (Qt takes it from setDesktopFileName).
QString criteria() {
    // The ^ and $ make sway match the whole title, so a window whose title merely contains the
    // bar's is left alone.
    return QStringLiteral("[app_id=\"org.vesk.Vesk\" title=\"^%1$\"]")
        .arg(QLatin1String(FloatingWindows::kFloatingBarTitle));
}

const QString kCommands = QStringLiteral("floating enable, sticky enable");

} // namespace

QStringList floatingBar() {
    return {QStringLiteral("no_focus ") + criteria(),
            QStringLiteral("for_window ") + criteria() + QLatin1Char(' ') + kCommands};
}

QStringList floatingBarCommands() {
    return {QStringLiteral("no_focus ") + criteria(), QStringLiteral("for_window ") + criteria() +
                                                          QStringLiteral(" \"") + kCommands +
                                                          QLatin1Char('"')};
}

QString applyToRunningSway() {
    if (qEnvironmentVariableIsEmpty("SWAYSOCK"))
        return QStringLiteral("not running under sway (SWAYSOCK is not set)");
    // Stops at the first failure; nothing takes back a rule accepted before it.
    for (const QString& command : floatingBarCommands()) {
        const std::optional<QByteArray> answer =
            SwayIpc::request(SwayIpc::kRunCommand, command.toUtf8());
        if (!answer)
            return QStringLiteral("sway did not answer on its IPC socket");
        for (const QJsonValue result : QJsonDocument::fromJson(*answer).array()) {
            if (!result.toObject().value(QLatin1String("success")).toBool())
                return QStringLiteral("sway refused \"%1\": %2")
                    .arg(command, result.toObject().value(QLatin1String("error")).toString());
        }
    }
    return {};
}

} // namespace vesk::SwayWindowRules
