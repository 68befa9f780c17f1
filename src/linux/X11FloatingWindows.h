#pragma once

#include "platform/FloatingWindows.h"

namespace vesk {

// Floating windows on an X11 desktop, through the window manager's EWMH hints. On other
// desktops (Wayland) the calls do nothing and compositing is taken for granted.
class X11FloatingWindows final : public FloatingWindows {
  public:
    // Sets _NET_WM_DESKTOP to every desktop and adds sticky, skip-taskbar and skip-pager to
    // _NET_WM_STATE, on a window that is not shown yet (Qt merges its own states into these
    // when it maps the window).
    void showOnEveryWorkspace(quintptr windowId) override;
    // A compositing manager owns the _NET_WM_CM_Sn selection of the default screen.
    bool compositing() const override;
};

} // namespace vesk
