#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

// Moving clipboard contents through the pipes a clipboard protocol hands out (Wayland's
// data-control and the desktop portal's clipboard both do it this way), without ever waiting on
// a reader or writer that stopped.
namespace vesk::PipeTransfer {

using Deadline = std::chrono::steady_clock::time_point;

// What is left of `deadline`, in whole milliseconds, never negative.
int millisecondsLeft(Deadline deadline);

// Writes all of `bytes` to `fd` unless the reader stops reading for `patience`; false when it
// could not.
bool writeAll(int fd, const QByteArray& bytes, std::chrono::milliseconds patience);

// Reads `fd` until its writer closes it or `deadline` passes; what came by then.
QByteArray readUntil(int fd, Deadline deadline);

// The other names applications ask for plain text by: offered beside text/plain, so every
// application finds the text it pastes.
QStringList textAliases();

} // namespace vesk::PipeTransfer
