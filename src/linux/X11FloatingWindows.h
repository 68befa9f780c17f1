#pragma once

#include "platform/FloatingWindows.h"

namespace vesk {

// Floating windows on an X11 desktop, through the window manager's EWMH hints. On Wayland,
// where Qt 6.4 cannot keep a window from taking the focus, the first show gives sway the
// floating bar's window rules (SwayWindowRules) and logs whether this desktop keeps the bar
// from the focus; compositing is taken for granted there.
class X11FloatingWindows final : public FloatingWindows {
  public:
    // Sets _NET_WM_DESKTOP to every desktop and adds sticky, skip-taskbar and skip-pager to
    // _NET_WM_STATE, on a window that is not shown yet (Qt merges its own states into these
    // when it maps the window).
    void showOnEveryWorkspace(quintptr windowId) override;
    // A compositing manager owns the _NET_WM_CM_Sn selection of the default screen.
    bool compositing() const override;
    // On Wayland, unless sway's rules or KWin's script keep the bar from the focus.
    bool showingTakesFocus() override;

  private:
    void giveWaylandRules();

    bool waylandRulesGiven_ = false;
    bool waylandKeepsFocus_ = false;
};

} // namespace vesk
