#pragma once

#include <QString>
#include <QStringList>

// Key bindings written for sway's configuration, given to the sway that runs now, so they work
// at once without a reload (which would also redo everything else the configuration does).
namespace vesk::SwayLiveBindings {

// The bindcode and bindsym lines of `config` in the form sway's IPC takes at run time: a line
// inside "mode NAME {" gets "mode NAME " before it (as sway itself reads a block), and the
// bound command is quoted, since at run time a ";" would end the binding. Other lines are left
// out.
QStringList commands(const QString& config);

// Gives `commands` to the running sway ($SWAYSOCK). Empty when it took them all, else why not.
QString runOnRunningSway(const QStringList& commands);

} // namespace vesk::SwayLiveBindings
