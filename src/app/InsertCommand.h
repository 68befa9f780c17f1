#pragma once

#include "app/CommandLine.h"

// vesk --insert TEXT|- [--method accessibility|typing|paste]: writes TEXT where the keyboard
// focus is now, through the ways of writing in order (the clipboard only when the user allows
// it) or through the one named. Lets users check their desktop and scripts insert text; the
// integration tests drive the real ways of writing through it.
namespace vesk::InsertCommand {

CommandLine::Mode mode();
// vesk --keep-clipboard FILE: the keeper that `--insert` leaves the user's clipboard to when it
// ends (see ClipboardKeeper); not for users.
CommandLine::Mode keepClipboardMode();

// `arguments` start with "--insert". Returns 0 when the text went in, 1 when it did not, 2 for
// a usage error.
int run(AppContext& context, const QStringList& arguments);

} // namespace vesk::InsertCommand
