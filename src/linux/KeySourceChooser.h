#pragma once

#include "platform/KeyEventSource.h"
#include "platform/Scheduler.h"

#include <QString>
#include <memory>

namespace vesk {

// Picks the key source for this session and says why, so that a user (and `--permissions`)
// can see which one watches the hotkey.
namespace KeySourceChooser {

enum class Kind { xinput, evdev };

// What the decision looks at, gathered from the environment.
struct Facts {
    QString sessionType; // $XDG_SESSION_TYPE
    bool waylandDisplay; // $WAYLAND_DISPLAY is set
    QString display;     // $DISPLAY
    bool displayOpens;   // an X connection to `display` could be opened
    int xinputMajor = 0; // XInput version of that display; 0 when absent
    int xinputMinor = 0;
};

struct Decision {
    Kind kind;
    QString reason;
};

// XInput2 when an X display with XInput 2.1 or later is there and the session is not Wayland
// (an X server beside a Wayland compositor sees keys only while its own windows have focus);
// evdev otherwise.
Decision decide(const Facts& facts);

// Reads the facts of this process's environment (opens and closes one X connection).
Facts currentFacts();

struct Choice {
    std::unique_ptr<KeyEventSource> source;
    Kind kind;
    QString reason;
};

Choice choose(Scheduler& scheduler);

} // namespace KeySourceChooser

} // namespace vesk
