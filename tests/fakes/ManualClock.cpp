/*
 * Tasks wait in a map sorted by due time and id, and advance() takes them from its front until the
 * next one lies beyond the new time.
 */
#include "fakes/ManualClock.h"

#include <QTimeZone>

namespace vesk {

QDateTime ManualClock::currentDate() const {
    return date_.addMSecs(static_cast<qint64>(now_.count()));
}

Scheduler::TaskId ManualClock::schedule(Duration delay, std::function<void()> task,
                                        QObject* context) {
    const TaskId id = nextId_++;
    const Duration due = now_ + std::max(Duration::zero(), delay);
    tasks_.emplace(std::make_pair(due, id), guarded(context, std::move(task)));
    return id;
}

void ManualClock::cancel(TaskId id) {
    for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
        if (it->first.second == id) {
            tasks_.erase(it);
            return;
        }
    }
}

void ManualClock::advance(Duration by) {
    const Duration end = now_ + by;
    while (!tasks_.empty() && tasks_.begin()->first.first <= end) {
        // The task leaves the map before it runs, so it can schedule or cancel others without
        // disturbing an iterator still in use.
        auto node = tasks_.extract(tasks_.begin());
        now_ = std::max(now_, node.key().first);
        node.mapped()();
    }
    now_ = end;
}

} // namespace vesk
