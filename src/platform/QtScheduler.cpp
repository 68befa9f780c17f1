/*
 * Supplies real time and delayed calls: each task gets its own one-shot timer, kept in a table by
 * task id until the timer fires or the task is cancelled.
 */
#include "platform/QtScheduler.h"

#include <algorithm>

namespace vesk {

SystemClock::SystemClock() {
    elapsed_.start();
}

Duration SystemClock::now() const {
    return Duration(elapsed_.elapsed());
}

QDateTime SystemClock::currentDate() const {
    return QDateTime::currentDateTimeUtc();
}

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) {
}

QtScheduler::~QtScheduler() {
    qDeleteAll(timers_);
}

Scheduler::TaskId QtScheduler::schedule(Duration delay, std::function<void()> task,
                                        QObject* context) {
    const TaskId id = nextId_++;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(std::max(Duration::zero(), delay));
    connect(timer, &QTimer::timeout, this, [this, id, run = guarded(context, std::move(task))] {
        // The entry leaves the table before the task runs, so a task that cancels its own id finds
        // nothing. The timer is still emitting its signal here, hence deleteLater().
        if (auto* t = timers_.take(id))
            t->deleteLater();
        run();
    });
    timers_.insert(id, timer);
    timer->start();
    return id;
}

void QtScheduler::cancel(TaskId id) {
    if (auto* timer = timers_.take(id)) {
        timer->stop();
        timer->deleteLater();
    }
}

} // namespace vesk
