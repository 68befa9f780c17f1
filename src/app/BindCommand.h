#pragma once

#include "app/CommandLine.h"

#include <QString>

// `vesk --bind DESKTOP [--apply|--remove]`: prints the key bindings that make a Wayland desktop
// call `vesk --begin`, `--end` and `--toggle` with the keys of the settings, and with --apply
// adds them to that desktop's configuration (--remove takes them out again).
namespace vesk::BindCommand {

CommandLine::Mode mode();

// "vesk" when the vesk on the PATH is this program, else this program's full path: a binding
// must reach the Vesk that wrote it (scripts/run starts one from the build folder).
QString command();

// What to pass to `vesk --bind` in this session: the desktop $XDG_CURRENT_DESKTOP names, or
// the list of those known.
QString suggestedDesktop();

} // namespace vesk::BindCommand
