#include "hotkey/HoldRhythm.h"

namespace vesk {

namespace {
// Times are sums of doubles: without a little slack a gap of exactly the window (0.38 - 0.1)
// would come out a hair longer than 0.28 s and lose the double-hold.
constexpr double kSlack = 1e-6;
} // namespace

HoldRhythm::Event HoldRhythm::down(Duration at) {
    const bool secondTap =
        lastTapAt && (at - *lastTapAt).count() <= secondTapWindow.count() + kSlack;
    lastTapAt.reset();
    if (secondTap) {
        pending = false;
        recording = true;
        return {Event::press, HotKeyRhythm::doubleHold};
    }
    pending = true;
    return {Event::wait};
}

void HoldRhythm::reset() {
    pending = false;
    recording = false;
    lastTapAt.reset();
}

} // namespace vesk
