#include "platform/QtScheduler.h"

#include <cmath>

namespace vesk {

SystemClock::SystemClock() { elapsed_.start(); }

Duration SystemClock::now() const { return Duration(elapsed_.nsecsElapsed() / 1e9); }

QDateTime SystemClock::currentDate() const { return QDateTime::currentDateTimeUtc(); }

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) {}

QtScheduler::~QtScheduler() { qDeleteAll(timers_); }

Scheduler::TaskId QtScheduler::schedule(Duration delay, std::function<void()> task,
                                        QObject* context) {
    const TaskId id = nextId_++;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    const double ms = std::max(0.0, delay.count() * 1000.0);
    timer->setInterval(static_cast<int>(std::ceil(ms)));
    connect(timer, &QTimer::timeout, this,
            [this, id, run = guarded(context, std::move(task))] {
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

QtScheduler& QtScheduler::shared() {
    static QtScheduler instance;
    return instance;
}

} // namespace vesk
