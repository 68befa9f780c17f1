#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace vesk {

// The keys the hotkeys listen to, as X keycodes; nothing for a role that has no key.
struct WantedKeys {
    std::optional<int> hold;
    std::optional<int> handsFree;

    friend bool operator==(const WantedKeys&, const WantedKeys&) = default;
};

// Watches the whole keyboard, whatever application is in front, and reports every physical key
// going down or up as an X keycode (evdev code + 8). Listen-only: a source never grabs the
// keyboard, never consumes or alters a key. Events arrive on the main thread.
class KeyEventSource : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // Starts watching; true when running. Starting a running source returns true and changes
    // nothing. A source that loses its connection or device while running reopens it itself.
    virtual bool start() = 0;
    // Stops watching. Keys still down are reported released first.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // A short name for reports, e.g. "XInput2" or "evdev".
    virtual QString name() const = 0;
    // Why the last start() failed, or what went wrong while running; empty when all is well.
    virtual QString problem() const { return {}; }

    // Which keys are listened to. A source that hears the whole keyboard has no use for this;
    // one that hears only the shortcuts the desktop binds for it (Wayland) asks for these.
    virtual void setWantedKeys(const WantedKeys& keys) { Q_UNUSED(keys); }
    // The desktop's name for the key it really bound to `keycode` when that is another key
    // (a desktop that cannot bind a bare Right Alt binds Pause instead); empty when the source
    // hears the key itself.
    virtual QString boundTrigger(int keycode) const {
        Q_UNUSED(keycode);
        return {};
    }
    // The desktop reports presses but never releases: a key cannot be held, so its first press
    // goes down and its next press comes up (toggling).
    virtual bool pressesOnly() const { return false; }
    // The desktop has not answered yet whether it binds the keys asked for (a portal): until it
    // does, no key may reach Vesk, and no problem says why.
    virtual bool bindingPending() const { return false; }

  signals:
    // One physical key changed. Auto-repeat is never reported: a key goes down once.
    void keyChanged(int keycode, bool down);
    // boundTrigger(), pressesOnly(), bindingPending() or problem() changed.
    void bindingChanged();

  protected:
    // Reports a key unless it is already in that state (drops auto-repeat and duplicates).
    void report(int keycode, bool down) {
        if (down ? !down_.contains(keycode) : down_.contains(keycode)) {
            if (down)
                down_.insert(keycode);
            else
                down_.remove(keycode);
            emit keyChanged(keycode, down);
        }
    }
    // Reports every key still down as released: after the keyboard is lost, no release will
    // ever come for them, and a dictation must not stay stuck on.
    void releaseAll() {
        const QSet<int> held = down_;
        for (int keycode : held)
            report(keycode, false);
    }

  private:
    QSet<int> down_;
};

} // namespace vesk
