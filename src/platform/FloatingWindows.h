#pragma once

#include <QtGlobal>

namespace vesk {

// What the desktop does for a window that floats above the others, such as the floating bar,
// beyond what Qt's window flags say. Main thread.
class FloatingWindows {
  public:
    // The floating bar's window title: never shown (the bar has no frame and stays out of the
    // taskbar), and what window managers' rules find the bar by (sway's no_focus), so it is not
    // translated and stays as it is.
    static constexpr const char* kFloatingBarTitle = "Vesk floating bar";

    virtual ~FloatingWindows() = default;

    // Asks the window manager to show the native window `windowId` on every workspace and to
    // leave it out of the taskbar and the pager. Called before each show: window managers forget
    // these wishes when a window is hidden.
    virtual void showOnEveryWorkspace(quintptr windowId) = 0;

    // Whether a compositor draws windows with their transparency; without one, the transparent
    // parts of a window show black and the window must cut its own shape.
    virtual bool compositing() const = 0;

    // Whether the desktop gives the bar the keyboard focus each time it shows, whatever the bar
    // asks (a Wayland desktop that neither Qt nor Vesk can tell otherwise): the bar then stays
    // up once shown, so that it takes the focus once rather than at every dictation.
    virtual bool showingTakesFocus() { return false; }
};

} // namespace vesk
