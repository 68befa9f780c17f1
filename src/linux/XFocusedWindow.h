#pragma once

#include "platform/InsertionBackend.h"

#include <optional>

typedef struct _XDisplay Display;

namespace vesk::XFocusedWindow {

// The application window that holds the X input focus: the focus window or the nearest of its
// ancestors that a toolkit marked as an application's window (WM_CLASS), with its process
// (_NET_WM_PID) when it says. Nothing when no window has the focus or it vanished meanwhile.
std::optional<FocusedWindow> read(Display* display);

} // namespace vesk::XFocusedWindow
