#pragma once

#include "app/CommandLine.h"

#include <vector>

// The command-line modes that control a running Vesk through its D-Bus service: what a
// compositor's key bindings call (--begin on press, --end on release).
namespace vesk::ControlCommand {

std::vector<CommandLine::Mode> modes();

} // namespace vesk::ControlCommand
