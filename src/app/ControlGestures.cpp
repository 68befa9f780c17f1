/*
 * Turns begin and end calls into beginHold() and endHold() on the controller, with HoldRhythm
 * deciding whether a press counts. A press that has to wait arms one scheduler timer, and the
 * timer or the end, whichever comes first, settles it. down_ and pendingTimer_ carry that state
 * between calls.
 */
#include "app/ControlGestures.h"

#include "app/DictationController.h"

namespace vesk {

ControlGestures::ControlGestures(DictationController& controller, Scheduler& scheduler,
                                 QObject* parent)
    : QObject(parent), controller_(controller), scheduler_(scheduler) {
}

ControlGestures::~ControlGestures() {
    cancelPendingTimer();
}

void ControlGestures::begin(bool write) {
    // A second begin without an end (a binding that repeats) changes nothing.
    if (down_)
        return;
    down_ = true;
    cancelPendingTimer();
    if (write) {
        // The rhythm is not told of this press, so it is cleared here and end() skips rhythm_.up()
        // for it.
        rhythm_.reset();
        outright_ = true;
        controller_.beginHold(true);
        return;
    }
    outright_ = false;
    const HoldRhythm::Event event = rhythm_.down(scheduler_.clock().now());
    if (event.kind == HoldRhythm::Event::wait) {
        pendingTimer_ = scheduler_.schedule(
            HoldRhythm::kPendingWindow, [this] { pendingWindowElapsed(); }, this);
        return;
    }
    controller_.beginHold(event.rhythm == HotKeyRhythm::doubleHold);
}

void ControlGestures::pendingWindowElapsed() {
    // The task has fired, so its id is dropped and no later call tries to cancel it.
    pendingTimer_ = Scheduler::kNoTask;
    if (rhythm_.pendingWindowElapsed(down_))
        controller_.beginHold(false);
}

void ControlGestures::end() {
    if (!down_)
        return;
    down_ = false;
    cancelPendingTimer();
    if (outright_) {
        outright_ = false;
        controller_.endHold();
        return;
    }
    if (rhythm_.up(scheduler_.clock().now()) == HoldRhythm::Up::release)
        controller_.endHold();
}

void ControlGestures::cancelPendingTimer() {
    if (pendingTimer_ != Scheduler::kNoTask)
        scheduler_.cancel(pendingTimer_);
    pendingTimer_ = Scheduler::kNoTask;
}

} // namespace vesk
