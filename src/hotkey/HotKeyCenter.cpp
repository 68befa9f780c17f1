/*
 * Turns raw key events into pressed, released and escapePressed signals. While running, handle()
 * receives the key changes, filters repeats of the two chosen keys through holdDown_ and
 * handsFreeDown_, and passes the hold key's changes to rhythm_, which answers whether to report a
 * press now or wait. A wait starts the single pending timer, whose callback reports a plain hold
 * if the key is still down. The next hold-key change cancels that timer first, so it cannot act on
 * an older press.
 */
#include "hotkey/HotKeyCenter.h"

#include "hotkey/KeyCodes.h"

namespace vesk {

HotKeyCenter::HotKeyCenter(KeyEventSource& keys, Scheduler& scheduler, QObject* parent)
    : QObject(parent), keys_(keys), scheduler_(scheduler) {
    connect(&keys_, &KeyEventSource::bindingChanged, this, &HotKeyCenter::keyBindingChanged);
    keys_.setWantedKeys(wantedKeys());
}

void HotKeyCenter::setHoldKey(HotKeyChoice key) {
    holdKey_ = key;
    keys_.setWantedKeys(wantedKeys());
}

void HotKeyCenter::setHandsFreeKey(HotKeyChoice key) {
    handsFreeKey_ = key;
    keys_.setWantedKeys(wantedKeys());
}

// The same key cannot serve both roles: the hold role wins.
WantedKeys HotKeyCenter::wantedKeys() const {
    // With one key chosen for both roles the second entry stays empty, in step with handle(),
    // which then skips the hands-free part.
    return {holdKey_.keyCode(), handsFreeKey_ == holdKey_ ? std::nullopt : handsFreeKey_.keyCode()};
}

QString HotKeyCenter::holdKeyTitle() const {
    return keyTitle(holdKey_);
}

QString HotKeyCenter::handsFreeKeyTitle() const {
    return keyTitle(handsFreeKey_);
}

QString HotKeyCenter::keyTitle(HotKeyChoice key) const {
    if (const std::optional<int> code = key.keyCode()) {
        const QString bound = keys_.boundTrigger(*code);
        if (!bound.isEmpty())
            return bound;
    }
    return key.shortTitle();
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
    // Connected only once the source has started, so a failed start leaves no subscription behind
    // and can be tried again.
    subscription_ = connect(&keys_, &KeyEventSource::keyChanged, this, &HotKeyCenter::handle);
    running_ = true;
    return true;
}

void HotKeyCenter::stop() {
    resetRhythm();
    QObject::disconnect(subscription_);
    keys_.stop();
    running_ = false;
    // With the down states forgotten, the first key-down after a restart counts as a change even
    // if the key-up came while stopped.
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
        // A repeated key-down during a hold equals holdDown_ and is ignored; otherwise each repeat
        // would begin a new press and restart the pending window.
        if (down != holdDown_) {
            holdDown_ = down;
            down ? holdWentDown() : holdWentUp();
        }
    } else if (down && rhythm_.isPending() && !KeyCode::isModifier(keycode)) {
        // A typed key while the hold key is still pending: the hold key is being used as a
        // modifier (Right Alt is AltGr on many layouts, held to type @, € or [). That press is
        // neither a hold nor a tap.
        cancelPendingTimer();
        rhythm_.typedWhilePending();
    }
    if (down && keycode == KeyCode::escape)
        emit escapePressed();

    // The same key cannot serve both roles: the hold role wins.
    const std::optional<int> handsFreeCode = handsFreeKey_.keyCode();
    if (!handsFreeCode || keycode != *handsFreeCode || handsFreeKey_ == holdKey_)
        return;
    if (down == handsFreeDown_)
        return;
    handsFreeDown_ = down;
    // The key-up only clears the flag above; this role sends no released signal.
    if (down)
        emit pressed(HotKeyRole::handsFree, HotKeyRhythm::hold);
}

void HotKeyCenter::holdWentDown() {
    cancelPendingTimer();
    const HoldRhythm::Event event = rhythm_.down(scheduler_.clock().now());
    if (event.kind == HoldRhythm::Event::wait) {
        pendingTimer_ = scheduler_.schedule(
            HoldRhythm::kPendingWindow, [this] { pendingWindowElapsed(); }, this);
    } else {
        emit pressed(HotKeyRole::hold, event.rhythm);
    }
}

void HotKeyCenter::pendingWindowElapsed() {
    // The task has already run, so its id is cleared before the signal; a slot that ends up in
    // cancelPendingTimer() then finds nothing to cancel.
    pendingTimer_ = Scheduler::kNoTask;
    if (rhythm_.pendingWindowElapsed(holdDown_))
        emit pressed(HotKeyRole::hold, HotKeyRhythm::hold);
}

void HotKeyCenter::holdWentUp() {
    cancelPendingTimer();
    // A key-up 150 after the press falls inside the window of 220, so up() answers tap and nothing
    // is emitted; rhythm_ just remembers it for the next press.
    if (rhythm_.up(scheduler_.clock().now()) == HoldRhythm::Up::release)
        emit released(HotKeyRole::hold);
}

void HotKeyCenter::cancelPendingTimer() {
    if (pendingTimer_ != Scheduler::kNoTask)
        scheduler_.cancel(pendingTimer_);
    pendingTimer_ = Scheduler::kNoTask;
}

} // namespace vesk
