#include "hotkey/HoldRhythm.h"

namespace vesk {

HoldRhythm::Event HoldRhythm::down(Duration at) {
    const bool secondTap = lastTapAt && at - *lastTapAt <= secondTapWindow;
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
