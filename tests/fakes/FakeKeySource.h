#pragma once

#include "platform/KeyEventSource.h"

namespace vesk {

// A keyboard driven by the test: press() and release() deliver key events at once, exactly
// as given (duplicates included), so the code under test must cope with them itself.
class FakeKeySource final : public KeyEventSource {
  public:
    using KeyEventSource::KeyEventSource;

    bool start() override;
    void stop() override { running_ = false; }
    bool isRunning() const override { return running_; }
    QString name() const override { return QStringLiteral("fake"); }
    QString problem() const override { return failure; }
    void setWantedKeys(const WantedKeys& keys) override { wanted = keys; }
    QString boundTrigger(int) const override { return trigger; }
    bool pressesOnly() const override { return togglesOnly; }
    bool bindingPending() const override { return pending; }

    void press(int keycode) { emit keyChanged(keycode, true); }
    void release(int keycode) { emit keyChanged(keycode, false); }

    // What the next start() answers (a missing permission makes it false).
    bool canStart = true;
    // How many times start() actually opened the keyboard.
    int opened = 0;
    // The keys the hotkeys asked for.
    WantedKeys wanted;
    // What the desktop bound, as a portal would say it; set, then call changeBinding().
    QString trigger;
    bool togglesOnly = false;
    QString failure;
    // The desktop has not answered yet whether it binds the keys.
    bool pending = false;
    void changeBinding() { emit bindingChanged(); }

  private:
    bool running_ = false;
};

} // namespace vesk
