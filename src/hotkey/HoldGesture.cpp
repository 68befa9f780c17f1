/*
 * Passes key edges, stamped by the scheduler's clock, to the rhythm state machine and turns its
 * answers into signals. down_ filters out repeats before the rhythm sees them. At most one timer
 * is outstanding, and an accepted edge cancels it first.
 */
#include "hotkey/HoldGesture.h"

namespace vesk {

HoldGesture::HoldGesture(Scheduler& scheduler, QObject* parent)
    : QObject(parent), scheduler_(scheduler) {
}

HoldGesture::~HoldGesture() {
    cancelPendingTimer();
}

void HoldGesture::down() {
    if (down_)
        return;
    down_ = true;
    cancelPendingTimer();
    const HoldRhythm::Event event = rhythm_.down(scheduler_.clock().now());
    if (event.kind == HoldRhythm::Event::wait) {
        pendingTimer_ = scheduler_.schedule(
            HoldRhythm::kPendingWindow, [this] { pendingWindowElapsed(); }, this);
    } else {
        emit pressed(event.rhythm);
    }
}

void HoldGesture::downAs(HotKeyRhythm rhythm) {
    if (down_)
        return;
    down_ = true;
    cancelPendingTimer();
    rhythm_.pressNow();
    emit pressed(rhythm);
}

void HoldGesture::up() {
    if (!down_)
        return;
    down_ = false;
    cancelPendingTimer();
    if (rhythm_.up(scheduler_.clock().now()) == HoldRhythm::Up::release)
        emit released();
}

void HoldGesture::typedWhilePending() {
    if (!rhythm_.isPending())
        return;
    cancelPendingTimer();
    rhythm_.typedWhilePending();
}

// down_ is left alone, so a key still held gives no new press until it goes up, and that up emits
// nothing.
void HoldGesture::reset() {
    cancelPendingTimer();
    rhythm_.reset();
}

void HoldGesture::pendingWindowElapsed() {
    // This task has fired, so its id is dropped and never cancelled later.
    pendingTimer_ = Scheduler::kNoTask;
    if (rhythm_.pendingWindowElapsed(down_))
        emit pressed(HotKeyRhythm::hold);
}

void HoldGesture::cancelPendingTimer() {
    if (pendingTimer_ != Scheduler::kNoTask)
        scheduler_.cancel(pendingTimer_);
    pendingTimer_ = Scheduler::kNoTask;
}

} // namespace vesk
