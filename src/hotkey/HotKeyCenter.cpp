#include "hotkey/HotKeyCenter.h"

#include "hotkey/KeyCodes.h"

namespace vesk {

HotKeyCenter::HotKeyCenter(KeyEventSource& keys, Scheduler& scheduler, QObject* parent)
    : QObject(parent), keys_(keys), scheduler_(scheduler) {
}

HotKeyCenter::~HotKeyCenter() {
    cancelPendingTimer();
    QObject::disconnect(subscription_);
}

bool HotKeyCenter::start() {
    if (running_)
        return true;
    if (!keys_.start())
        return false;
    subscription_ = connect(&keys_, &KeyEventSource::keyChanged, this, &HotKeyCenter::handle);
    running_ = true;
    return true;
}

void HotKeyCenter::stop() {
    resetRhythm();
    QObject::disconnect(subscription_);
    keys_.stop();
    running_ = false;
    holdDown_ = false;
    handsFreeDown_ = false;
}

void HotKeyCenter::resetRhythm() {
    cancelPendingTimer();
    rhythm_.reset();
}

void HotKeyCenter::handle(int keycode, bool down) {
    const std::optional<int> holdCode = holdKey_.keyCode();
    if (holdCode && keycode == *holdCode) {
        if (down != holdDown_) {
            holdDown_ = down;
            down ? holdWentDown() : holdWentUp();
        }
    } else if (down && rhythm_.pending && !KeyCode::isModifier(keycode)) {
        // A typed key while the hold key is still pending: the hold key is being used as a
        // modifier (Right Alt is AltGr on many layouts, held to type @, € or [). That press is
        // neither a hold nor a tap.
        cancelPendingTimer();
        rhythm_.pending = false;
        rhythm_.lastTapAt.reset();
    }

    // The same key cannot serve both roles: the hold role wins.
    const std::optional<int> handsFreeCode = handsFreeKey_.keyCode();
    if (!handsFreeCode || keycode != *handsFreeCode || handsFreeKey_ == holdKey_)
        return;
    if (down == handsFreeDown_)
        return;
    handsFreeDown_ = down;
    if (down && onPress)
        onPress(HotKeyRole::handsFree, HotKeyRhythm::hold);
}

void HotKeyCenter::holdWentDown() {
    cancelPendingTimer();
    const HoldRhythm::Event event = rhythm_.down(scheduler_.clock().now());
    if (event.kind == HoldRhythm::Event::wait) {
        pendingTimer_ = scheduler_.schedule(
            rhythm_.pendingWindow, [this] { pendingWindowElapsed(); }, this);
    } else if (onPress) {
        onPress(HotKeyRole::hold, event.rhythm);
    }
}

void HotKeyCenter::pendingWindowElapsed() {
    pendingTimer_ = Scheduler::kNoTask;
    if (!rhythm_.pending)
        return;
    rhythm_.pending = false;
    if (holdDown_) {
        rhythm_.recording = true;
        if (onPress)
            onPress(HotKeyRole::hold, HotKeyRhythm::hold);
    }
}

void HotKeyCenter::holdWentUp() {
    cancelPendingTimer();
    if (rhythm_.pending) {
        rhythm_.pending = false;
        rhythm_.lastTapAt = scheduler_.clock().now();
    } else if (rhythm_.recording) {
        rhythm_.recording = false;
        rhythm_.lastTapAt.reset();
        if (onRelease)
            onRelease(HotKeyRole::hold);
    }
}

void HotKeyCenter::cancelPendingTimer() {
    if (pendingTimer_ != Scheduler::kNoTask)
        scheduler_.cancel(pendingTimer_);
    pendingTimer_ = Scheduler::kNoTask;
}

} // namespace vesk
