/*
 * A fresh down stays pending until its window elapses with the key held, making a hold, or the key
 * goes up, making a tap. A down soon after a tap is a double-hold at once. Times come from the
 * caller.
 */
#include "hotkey/HoldRhythm.h"

namespace vesk {

HoldRhythm::Event HoldRhythm::down(Duration at) {
    // The limit is inclusive: after a tap released at 1000, a down at 1280 pairs, one at 1281 does
    // not.
    const bool secondTap = lastTapAt_ && at - *lastTapAt_ <= kSecondTapWindow;
    lastTapAt_.reset();
    if (secondTap) {
        pending_ = false;
        holding_ = true;
        return {Event::press, HotKeyRhythm::doubleHold};
    }
    pending_ = true;
    return {Event::wait};
}

bool HoldRhythm::pendingWindowElapsed(bool keyStillDown) {
    if (!pending_)
        return false;
    pending_ = false;
    holding_ = keyStillDown;
    return holding_;
}

HoldRhythm::Up HoldRhythm::up(Duration at) {
    if (pending_) {
        pending_ = false;
        lastTapAt_ = at;
        return Up::tap;
    }
    if (holding_) {
        holding_ = false;
        lastTapAt_.reset();
        return Up::release;
    }
    return Up::nothing;
}

void HoldRhythm::typedWhilePending() {
    pending_ = false;
    lastTapAt_.reset();
}

void HoldRhythm::pressNow() {
    pending_ = false;
    holding_ = true;
    lastTapAt_.reset();
}

void HoldRhythm::reset() {
    pending_ = false;
    holding_ = false;
    lastTapAt_.reset();
}

} // namespace vesk
