#pragma once

#include "app/CommandLine.h"

// The command-line reports of the speech recogniser: --permissions, --locales, --transcribe.
namespace vesk::SpeechCommands {

CommandLine::Mode permissionsMode();
CommandLine::Mode localesMode();
CommandLine::Mode transcribeMode();

} // namespace vesk::SpeechCommands
