#pragma once

#include "app/CommandLine.h"

namespace vesk::UpdateCommand {

// `vesk --check-update` and `vesk --update [--download-only]`.
CommandLine::Mode checkMode();
CommandLine::Mode updateMode();

} // namespace vesk::UpdateCommand
