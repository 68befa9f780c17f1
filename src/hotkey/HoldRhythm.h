#pragma once

#include "hotkey/HotKeyChoice.h"
#include "platform/Clock.h"

#include <optional>

namespace vesk {

// Tells a plain hold of the hold key from a double-hold (a quick tap, then press and hold).
// Plain timing state: the hotkey center feeds it the key's down moments, runs its one timer and
// applies the pending-window, key-up and reset transitions to these fields.
struct HoldRhythm {
    // The outcome of a key-down: report a press now with `rhythm`, or wait for the pending
    // window to elapse.
    struct Event {
        enum Kind { press, wait };
        Kind kind;
        HotKeyRhythm rhythm = HotKeyRhythm::hold; // meaningful for `press`

        friend bool operator==(const Event&, const Event&) = default;
    };

    // How long a fresh press must stay down before it counts as a hold.
    Duration pendingWindow{220};
    // The longest gap from a tap's release to the next press for a double-hold.
    Duration secondTapWindow{280};
    // A fresh press is down and its pending window has not elapsed yet.
    bool pending = false;
    // A press has been reported and its release has not.
    bool recording = false;
    // When the last tap (a press released within its pending window) ended.
    std::optional<Duration> lastTapAt;

    Event down(Duration at);
    // Forgets every gesture in progress.
    void reset();
};

} // namespace vesk
