#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>

namespace vesk {

// Runs callbacks later on the main thread. Every delayed step of the app goes through here so
// that tests can drive the timing by advancing a manual clock instead of sleeping.
class Scheduler {
public:
    using TaskId = std::uint64_t;
    static constexpr TaskId kNoTask = 0;

    virtual ~Scheduler() = default;

    // Runs `task` once after `delay`. When `context` is given and destroyed first, the task is
    // dropped: callbacks that outlive their owner must do nothing once it is gone.
    virtual TaskId schedule(Duration delay, std::function<void()> task,
                            QObject* context = nullptr) = 0;
    // Cancelling an unknown or already-run task is a no-op.
    virtual void cancel(TaskId id) = 0;

    // The clock this scheduler measures its delays on.
    virtual const Clock& clock() const = 0;
};

// Wraps a task so that it runs only while `context` is alive.
inline std::function<void()> guarded(QObject* context, std::function<void()> task) {
    if (!context)
        return task;
    return [guard = QPointer<QObject>(context), task = std::move(task)] {
        if (guard)
            task();
    };
}

} // namespace vesk
