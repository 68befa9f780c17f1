#pragma once

#include <QDBusConnection>
#include <QString>

namespace vesk::KWinFloatingBar {

// KWin's part in keeping the floating bar from taking the keyboard focus, as sway's window rules
// do there. Qt 6.4 on Wayland cannot ask for a window that takes no focus, and KWin gives every
// new or shown window the focus; KWin's scripting can neither mark a window as taking none. So
// a KWin script, loaded over D-Bus for this session only, gives the focus straight back to the
// window that had it whenever the bar gets it, and keeps the bar above other windows, on every
// desktop and out of the task bar and the window switcher.
//
// The script, in KWin 5's scripting language.
QString script();

// Loads the script into the running KWin (org.kde.KWin on the session bus), replacing the one of
// an earlier run; `scriptFile` is where the script is written for KWin to read (in a folder only
// this user reaches). Empty when KWin took it, else why not.
QString applyToRunningKWin(QDBusConnection bus, const QString& scriptFile);

} // namespace vesk::KWinFloatingBar
