#pragma once

#include "app/DesktopBinding.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Puts Vesk's key bindings into a desktop's configuration, and takes them out again:
// - sway and Hyprland: a file of Vesk's own (~/.config/sway/vesk.conf, ~/.config/hypr/vesk.conf)
//   and one line in the main configuration that includes it;
// - GNOME: a custom shortcut in its settings (through gsettings), added to the list of them;
// - KDE: a launcher of `vesk --toggle` and its global shortcut in kglobalshortcutsrc.
// The user's files are never lost: a file is changed only when it needs to be, atomically,
// after a copy of it as it was is kept beside it (NAME.vesk-backup); lines Vesk did not write
// stay exactly as they were, and nothing is added twice.
namespace vesk::BindSetup {

// Runs gsettings with `arguments`: its standard output, or nothing and the reason in `problem`.
using GSettings =
    std::function<std::optional<QString>(const QStringList& arguments, QString* problem)>;
// The gsettings program.
GSettings gsettingsProgram();

// Gives sway's binding lines to the sway that runs now (SwayLiveBindings): empty when it took
// them, else why not.
using SwayLive = std::function<QString(const QStringList& commands)>;
// The running sway when there is one ($SWAYSOCK), else nothing.
SwayLive runningSway();

// What was done, line by line, for the user; ok is false when something could not be done.
struct Report {
    bool ok = true;
    QStringList lines;
};

// With `swayLive`, sway's new bindings work at once, without a reload.
Report apply(DesktopBinding::Desktop desktop, const DesktopBinding::Keys& keys,
             const DesktopBinding::Places& places, const GSettings& gsettings,
             const SwayLive& swayLive = {});
Report remove(DesktopBinding::Desktop desktop, const DesktopBinding::Places& places,
              const GSettings& gsettings);

// Whether Vesk's bindings are in the desktop's configuration: sway's or Hyprland's includes
// Vesk's file and it is there, GNOME's list holds Vesk's shortcut, KDE's shortcuts its group.
bool applied(DesktopBinding::Desktop desktop, const DesktopBinding::Places& places,
             const GSettings& gsettings);

// GNOME's list of custom shortcut paths, as gsettings prints and reads it.
QStringList parsePathList(const QString& text);
QString formatPathList(const QStringList& paths);

} // namespace vesk::BindSetup
