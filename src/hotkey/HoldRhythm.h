#pragma once

#include "hotkey/HotKeyChoice.h"
#include "platform/Clock.h"

#include <optional>

namespace vesk {

// Tells a plain hold of the hold key from a double-hold (a quick tap, then press and hold).
// Plain timing state with no timer of its own: the hotkey center tells it what the key did and
// when its one timer (the pending window) ran out, and reports what it answers.
class HoldRhythm {
  public:
    // The outcome of a key-down: report a press now with `rhythm`, or wait for the pending
    // window to elapse.
    struct Event {
        enum Kind { press, wait };
        Kind kind;
        HotKeyRhythm rhythm = HotKeyRhythm::hold; // meaningful for `press`

        friend bool operator==(const Event&, const Event&) = default;
    };
    // What a key-up ended.
    enum class Up { nothing, tap, release };

    // How long a fresh press must stay down before it counts as a hold.
    static constexpr Duration kPendingWindow{220};
    // The longest gap from a tap's release to the next press for a double-hold.
    static constexpr Duration kSecondTapWindow{280};

    // The hold key went down at `at`.
    Event down(Duration at);
    // The pending window of the last down ran out; true when that press now counts as a hold
    // (the key is still down).
    bool pendingWindowElapsed(bool keyStillDown);
    // The hold key went up at `at`: a tap (released within its pending window), the release of
    // a reported press, or nothing.
    Up up(Duration at);
    // Another key was typed while the press was pending: the hold key serves as a modifier, so
    // that press is neither a hold nor a tap.
    void typedWhilePending();
    // A press that counts as a hold at once, whatever came before (the rhythm was decided
    // elsewhere).
    void pressNow();
    // Forgets every gesture in progress.
    void reset();

    // A fresh press is down and its pending window has not elapsed yet.
    bool isPending() const { return pending_; }
    // A press has been reported and its release has not.
    bool isHolding() const { return holding_; }
    // A tap was seen that a quick second press would turn into a double-hold.
    bool remembersTap() const { return lastTapAt_.has_value(); }

  private:
    bool pending_ = false;
    bool holding_ = false;
    std::optional<Duration> lastTapAt_;
};

} // namespace vesk
