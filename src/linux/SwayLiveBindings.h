#pragma once

#include <QString>
#include <QStringList>

// Key bindings written for sway's configuration, given to the sway that runs now, so they work
// at once without a reload (which would also redo everything else the configuration does).
namespace vesk::SwayLiveBindings {

// The bindcode and bindsym lines of `config` in the form sway's IPC takes at run time, the
// bound command quoted (at run time a ";" would end the binding): a "mode NAME {" block is made
// ("mode NAME bindcode KEY nop", which at run time would keep a quoted command's quotes),
// entered, given its bindings and left again. Other lines are left out.
QStringList commands(const QString& config);

// Gives `commands` to the running sway ($SWAYSOCK). Empty when it took them all, else why not.
QString runOnRunningSway(const QStringList& commands);

} // namespace vesk::SwayLiveBindings
