#pragma once

#include "hotkey/HoldGesture.h"
#include "hotkey/HotKeyChoice.h"
#include "platform/KeyEventSource.h"
#include "platform/Scheduler.h"

#include <QMetaObject>
#include <QObject>

namespace vesk {

// Watches two single keys system-wide: the hold key, whose gestures go through the hold rhythm,
// and the optional hands-free key, whose presses start and stop a dictation. It only listens to
// the key source; it never consumes or alters a key. Keys are told apart by physical keycode,
// so Left Alt never counts for Right Alt and another key's changes never touch the hold state.
// Main thread only.
class HotKeyCenter : public QObject {
    Q_OBJECT
  public:
    HotKeyCenter(KeyEventSource& keys, Scheduler& scheduler, QObject* parent = nullptr);
    ~HotKeyCenter() override;

    // Starts listening to the key source; true when running. A second call while running
    // returns true without listening twice.
    bool start();
    void stop();
    bool isRunning() const { return running_; }
    // Keys reach Vesk: the source runs, reports nothing wrong and waits for no answer of the
    // desktop (one that binds the keys may still refuse them after the source started).
    bool listening() const {
        return running_ && keys_.problem().isEmpty() && !keys_.bindingPending();
    }
    // Forgets the rhythm state and any pending timer.
    void resetRhythm();

    HotKeyChoice holdKey() const { return holdKey_; }
    void setHoldKey(HotKeyChoice key);
    HotKeyChoice handsFreeKey() const { return handsFreeKey_; }
    void setHandsFreeKey(HotKeyChoice key);
    bool holdDown() const { return hold_.isDown(); }
    void setHoldDown(bool down) { hold_.setDown(down); }
    bool handsFreeDown() const { return handsFreeDown_; }
    void setHandsFreeDown(bool down) { handsFreeDown_ = down; }

    const HoldRhythm& rhythm() const { return hold_.rhythm(); }

    // What the key source is and, when it cannot start, why (for the log).
    QString sourceName() const { return keys_.name(); }
    QString sourceProblem() const { return keys_.problem(); }

    // The name of the key that really triggers a role: the desktop's name for the key it bound
    // when it could not bind the chosen one (Pause instead of Right Alt), else the chosen key's.
    QString holdKeyTitle() const;
    QString handsFreeKeyTitle() const;
    // What to press for `key`: the key the source bound for it (unless the desktop refused
    // them), else its short title.
    QString keyTitle(HotKeyChoice key) const;
    // The desktop reports no key releases: the hold key toggles instead of being held.
    bool holdToggles() const { return keys_.pressesOnly(); }

  signals:
    // A dictation gesture began.
    void pressed(HotKeyRole role, HotKeyRhythm rhythm);
    // The hold gesture ended.
    void released(HotKeyRole role);
    // Esc went down (it still reaches the application in front: nothing is swallowed).
    void escapePressed();
    // holdKeyTitle(), handsFreeKeyTitle(), holdToggles() or sourceProblem() changed.
    void keyBindingChanged();
    // listening() may have changed.
    void listeningChanged();

  private:
    void handle(int keycode, bool down);
    WantedKeys wantedKeys() const;

    KeyEventSource& keys_;
    HoldGesture hold_;
    bool running_ = false;
    QMetaObject::Connection subscription_;
    HotKeyChoice holdKey_ = HotKeyChoice::rightOption;
    HotKeyChoice handsFreeKey_ = HotKeyChoice::none;
    bool handsFreeDown_ = false;
};

} // namespace vesk
