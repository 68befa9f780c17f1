// Keys pressed on sway as a keyboard's own keys would be, by their codes: what a binding of
// `vesk --bind sway` (bindcode) reacts to. The virtual keyboard of the test carries a layout on
// which Esc and Right Alt sit at their usual codes.
#pragma once

#include "linux/WaylandSeat.h"

struct zwp_virtual_keyboard_v1;

namespace e2e {

class SwayKeyboard {
  public:
    SwayKeyboard();
    ~SwayKeyboard();
    SwayKeyboard(const SwayKeyboard&) = delete;
    SwayKeyboard& operator=(const SwayKeyboard&) = delete;

    // The keyboard is there, with its layout.
    bool ready() const { return keyboard_ != nullptr; }
    // Presses or lets go of the key with the evdev code `key` (Right Alt 100, Esc 1).
    void set(int key, bool down);
    // Presses `key` and lets it go after `ms` milliseconds (the event loop runs meanwhile).
    void tap(int key, int ms = 60);

    static constexpr int kEscape = 1;
    static constexpr int kRightAlt = 100;

  private:
    vesk::WaylandSeat seat_;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
};

} // namespace e2e
