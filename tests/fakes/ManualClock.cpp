#include "fakes/ManualClock.h"

#include <QTimeZone>

namespace vesk {

QDateTime ManualClock::currentDate() const {
    return date_.addMSecs(static_cast<qint64>(now_.count() * 1000.0));
}

Scheduler::TaskId ManualClock::schedule(Duration delay, std::function<void()> task,
                                        QObject* context) {
    const TaskId id = nextId_++;
    const double due = now_.count() + std::max(0.0, delay.count());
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
    const double end = now_.count() + by.count();
    // A small tolerance keeps sums like 0.1 + 0.12 from missing a 0.22 s deadline.
    constexpr double kEpsilon = 1e-9;
    while (!tasks_.empty() && tasks_.begin()->first.first <= end + kEpsilon) {
        auto node = tasks_.extract(tasks_.begin());
        now_ = Duration(std::max(now_.count(), node.key().first));
        node.mapped()();
    }
    now_ = Duration(end);
}

} // namespace vesk
