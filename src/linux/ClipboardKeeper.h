#pragma once

#include <QString>

#include <memory>

class QMimeData;

namespace vesk {

class PasteClipboard;

// Keeps the user's clipboard served after the program that put it back ends. On X11 and with
// data-control on Wayland the clipboard lives in the program that set it: once `vesk --insert`
// had pasted and put the user's copy back, the copy went with the process and the clipboard was
// empty. Before ending, such a process hands what it serves to a keeper of its own, a detached
// `vesk --keep-clipboard FILE`, which serves it until something else is copied (as wl-copy and
// xclip do).
namespace ClipboardKeeper {

// The internal option that starts a keeper.
inline constexpr const char* kOption = "--keep-clipboard";

// Writes `data` to a file only this user can read, in Vesk's private runtime folder, and starts
// `program` (Vesk itself) as its keeper. Empty when it started, else why not.
QString handOver(const QMimeData& data, const QString& program);

// The keeper: reads and removes the file `path` (only a file handOver() made is accepted), puts
// its formats on `clipboard` and serves them until the clipboard holds something else or the
// desktop goes. The exit status.
int keep(const QString& path, PasteClipboard& clipboard);

// Whether `path` is a file that handOver() makes.
bool isHandOverFile(const QString& path);

} // namespace ClipboardKeeper

} // namespace vesk
