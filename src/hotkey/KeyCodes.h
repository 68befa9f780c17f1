#pragma once

namespace vesk {

// Physical keys as X keycodes: the Linux input event code plus 8. Both key sources (XInput2
// raw events and evdev) report keys in this numbering, and keycodes name the physical key
// whatever the keyboard layout maps it to (Right Alt stays 108 when a layout makes it AltGr).
namespace KeyCode {
constexpr int offset = 8; // X keycode = evdev code + 8

constexpr int escape = 1 + offset;
constexpr int leftCtrl = 29 + offset;
constexpr int leftShift = 42 + offset;
constexpr int rightShift = 54 + offset;
constexpr int leftAlt = 56 + offset;
constexpr int capsLock = 58 + offset;
constexpr int rightCtrl = 97 + offset;
constexpr int rightAlt = 100 + offset;
constexpr int leftSuper = 125 + offset;
constexpr int rightSuper = 126 + offset;
// Beyond the 8..255 range of the X protocol: only the evdev source can ever report it.
constexpr int fn = 464 + offset;

// Keys that are held together with other keys rather than typed on their own. A press of any
// other key during a hold-key press means the user is typing a chord, not dictating.
constexpr bool isModifier(int code) {
    switch (code) {
    case leftCtrl:
    case rightCtrl:
    case leftShift:
    case rightShift:
    case leftAlt:
    case rightAlt:
    case leftSuper:
    case rightSuper:
    case capsLock:
    case fn:
        return true;
    default:
        return false;
    }
}
} // namespace KeyCode

} // namespace vesk
