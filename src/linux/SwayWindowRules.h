#pragma once

#include <QString>
#include <QStringList>

namespace vesk::SwayWindowRules {

// sway's rules for the floating bar: never given the keyboard focus when it shows, floating,
// on every workspace. Qt 6.4 on Wayland cannot ask for that itself (no layer-shell), so the
// compositor is told by the bar's application id and window title. One config line each, as
// sway's config file takes them (an include file for ~/.config/sway/config).
QStringList floatingBar();

// The same rules in the form sway's IPC takes at run time (the commands of for_window quoted:
// there a comma would end the rule).
QStringList floatingBarCommands();

// Gives the rules to the running sway ($SWAYSOCK). Empty when it took them, else why not.
QString applyToRunningSway();

} // namespace vesk::SwayWindowRules
