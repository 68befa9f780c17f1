#pragma once

#include "platform/KeyEventSource.h"
#include "platform/Scheduler.h"

#include <QString>
#include <memory>

namespace vesk {

// Picks the key source for this session and says why, so that a user (and `--permissions`)
// can see which one watches the hotkey.
namespace KeySourceChooser {

enum class Kind { xinput, portal, evdev };

// What the decision looks at, gathered from the environment.
struct Facts {
    QString sessionType; // $XDG_SESSION_TYPE
    bool waylandDisplay; // $WAYLAND_DISPLAY is set
    QString display;     // $DISPLAY
    bool displayOpens;   // an X connection to `display` could be opened
    int xinputMajor = 0; // XInput version of that display; 0 when absent
    int xinputMinor = 0;
    bool portalShortcuts = false; // the desktop's portal offers GlobalShortcuts
};

// A Wayland session ($XDG_SESSION_TYPE or $WAYLAND_DISPLAY say so), whatever X display
// (XWayland) it may also have.
bool isWayland(const Facts& facts);

struct Decision {
    Kind kind;
    QString reason;
};

// XInput2 when an X display with XInput 2.1 or later is there and the session is not Wayland
// (an X server beside a Wayland compositor sees keys only while its own windows have focus).
// In a Wayland session the desktop's GlobalShortcuts portal where it offers one, else evdev
// (which works only for members of the input group). evdev on the console too.
Decision decide(const Facts& facts);

// Reads the facts of this process's environment (opens and closes one X connection) except
// portalShortcuts, which asking the portal finds out.
Facts currentFacts();

struct Choice {
    std::unique_ptr<KeyEventSource> source;
    Kind kind;
    QString reason;
    bool wayland = false;
};

Choice choose(Scheduler& scheduler);

} // namespace KeySourceChooser

} // namespace vesk
