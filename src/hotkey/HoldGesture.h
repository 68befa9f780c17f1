#pragma once

#include "hotkey/HoldRhythm.h"
#include "hotkey/HotKeyChoice.h"
#include "platform/Scheduler.h"

#include <QObject>

namespace vesk {

// One hold key's gestures in time: its downs and ups go through the hold rhythm, with the one
// timer that rhythm needs (the pending window), and come out as a hold or a double-hold that
// began and a hold that ended. The watched key feeds one; the control interface feeds another
// with `vesk --begin` and `--end`, so a key bound by the desktop has the same gestures as a key
// Vesk watches itself. A down while down and an up while up mean nothing (a desktop may repeat
// a held key's command). Main thread only.
class HoldGesture : public QObject {
    Q_OBJECT
  public:
    explicit HoldGesture(Scheduler& scheduler, QObject* parent = nullptr);
    ~HoldGesture() override;

    void down();
    // A down that begins `rhythm` at once, without waiting for the pending window (a caller
    // that already knows the gesture meant).
    void downAs(HotKeyRhythm rhythm);
    void up();
    // Another key was typed: a press still pending is the key serving as a modifier.
    void typedWhilePending();
    // Forgets the gesture under way, the tap remembered and the pending timer.
    void reset();

    bool isDown() const { return down_; }
    // Takes `down` as the key's state without a gesture (a key source restarting).
    void setDown(bool down) { down_ = down; }
    const HoldRhythm& rhythm() const { return rhythm_; }

  signals:
    void pressed(HotKeyRhythm rhythm);
    void released();

  private:
    void pendingWindowElapsed();
    void cancelPendingTimer();

    Scheduler& scheduler_;
    HoldRhythm rhythm_;
    bool down_ = false;
    Scheduler::TaskId pendingTimer_ = Scheduler::kNoTask;
};

} // namespace vesk
