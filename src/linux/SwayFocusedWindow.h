#pragma once

#include "platform/InsertionBackend.h"

#include <QJsonObject>
#include <optional>

namespace vesk::SwayFocusedWindow {

// The window that has the keyboard focus on sway, asked over sway's IPC socket ($SWAYSOCK): its
// container id, process and application id (or X class under XWayland). Nothing when sway is not
// running, or no window has the focus.
std::optional<FocusedWindow> read();

// The focused window in sway's layout tree (the answer to GET_TREE).
std::optional<FocusedWindow> findFocused(const QJsonObject& tree);

} // namespace vesk::SwayFocusedWindow
