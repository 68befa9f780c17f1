#include "hotkey/HotKeyCenter.h"

#include "hotkey/KeyCodes.h"

namespace vesk {

HotKeyCenter::HotKeyCenter(KeyEventSource& keys, Scheduler& scheduler, QObject* parent)
    : QObject(parent), keys_(keys), hold_(scheduler) {
    connect(&hold_, &HoldGesture::pressed, this,
            [this](HotKeyRhythm rhythm) { emit pressed(HotKeyRole::hold, rhythm); });
    connect(&hold_, &HoldGesture::released, this, [this] { emit released(HotKeyRole::hold); });
    connect(&keys_, &KeyEventSource::bindingChanged, this, &HotKeyCenter::keyBindingChanged);
    connect(&keys_, &KeyEventSource::bindingChanged, this, &HotKeyCenter::listeningChanged);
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
    // A desktop that refused the keys binds none: the key is the one chosen, as whatever else
    // brings it to Vesk (a binding in the desktop's configuration) has it.
    if (const std::optional<int> code = key.keyCode(); code && keys_.problem().isEmpty()) {
        const QString bound = keys_.boundTrigger(*code);
        if (!bound.isEmpty())
            return bound;
    }
    return key.shortTitle();
}

HotKeyCenter::~HotKeyCenter() {
    QObject::disconnect(subscription_);
}

bool HotKeyCenter::start() {
    if (running_)
        return true;
    if (!keys_.start())
        return false;
    subscription_ = connect(&keys_, &KeyEventSource::keyChanged, this, &HotKeyCenter::handle);
    running_ = true;
    emit listeningChanged();
    return true;
}

void HotKeyCenter::stop() {
    resetRhythm();
    QObject::disconnect(subscription_);
    keys_.stop();
    const bool wasRunning = running_;
    running_ = false;
    hold_.setDown(false);
    handsFreeDown_ = false;
    if (wasRunning)
        emit listeningChanged();
}

void HotKeyCenter::resetRhythm() {
    hold_.reset();
}

void HotKeyCenter::handle(int keycode, bool down) {
    const std::optional<int> holdCode = holdKey_.keyCode();
    if (holdCode && keycode == *holdCode) {
        down ? hold_.down() : hold_.up();
    } else if (down && !KeyCode::isModifier(keycode)) {
        // A typed key while the hold key is still pending: the hold key is being used as a
        // modifier (Right Alt is AltGr on many layouts, held to type @, € or [). That press is
        // neither a hold nor a tap.
        hold_.typedWhilePending();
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
    if (down)
        emit pressed(HotKeyRole::handsFree, HotKeyRhythm::hold);
}

} // namespace vesk
