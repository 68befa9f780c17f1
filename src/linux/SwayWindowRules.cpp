/*
 * Builds the two sway rules for the floating bar, either as config lines or as run-time commands,
 * and sends the latter through SwayIpc. Both forms share criteria() and kCommands, so they match
 * the same window and ask the same of it.
 */
#include "linux/SwayWindowRules.h"

#include "linux/SwayIpc.h"
#include "platform/FloatingWindows.h"


namespace vesk::SwayWindowRules {

namespace {

// The application id is the desktop file's name (Qt takes it from setDesktopFileName).
QString criteria() {
    // The title is a regular expression: ^ and $ make it match whole, not as part of a longer
    // title.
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
    return SwayIpc::runCommands(floatingBarCommands());
}

} // namespace vesk::SwayWindowRules
