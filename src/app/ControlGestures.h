#pragma once

#include "hotkey/HoldRhythm.h"
#include "platform/Scheduler.h"

#include <QObject>

namespace vesk {

class DictationController;

// `vesk --begin` and `--end` (the control interface's BeginDictation and EndDictation) as a
// desktop's key binding calls them on a key's press and release: they go through the same hold
// rhythm as the hold key, so that every binding gets both gestures. A begin counts once it has
// lasted the pending window (a shorter begin and end is a tap, and starts nothing); a tap, then
// a begin within the second-tap window, begins a dictation in write mode. `--begin --write`
// asks for write mode outright. Main thread.
class ControlGestures : public QObject {
    Q_OBJECT
  public:
    ControlGestures(DictationController& controller, Scheduler& scheduler,
                    QObject* parent = nullptr);
    ~ControlGestures() override;

    void begin(bool write);
    void end();

  private:
    void pendingWindowElapsed();
    void cancelPendingTimer();

    DictationController& controller_;
    Scheduler& scheduler_;
    HoldRhythm rhythm_;
    bool down_ = false;
    // The dictation under way was begun with write mode asked for outright.
    bool outright_ = false;
    Scheduler::TaskId pendingTimer_ = Scheduler::kNoTask;
};

} // namespace vesk
