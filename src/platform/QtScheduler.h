#pragma once

#include "platform/Scheduler.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>

namespace vesk {

// The production clock: steady time from QElapsedTimer, the date from the system.
class SystemClock final : public Clock {
  public:
    SystemClock();
    Duration now() const override;
    QDateTime currentDate() const override;

  private:
    QElapsedTimer elapsed_;
};

// The production scheduler: one single-shot QTimer per task on the calling (main) thread.
class QtScheduler final : public QObject, public Scheduler {
    Q_OBJECT
  public:
    explicit QtScheduler(QObject* parent = nullptr);
    ~QtScheduler() override;

    TaskId schedule(Duration delay, std::function<void()> task,
                    QObject* context = nullptr) override;
    void cancel(TaskId id) override;
    const Clock& clock() const override { return clock_; }

  private:
    SystemClock clock_;
    TaskId nextId_ = 1;
    QHash<TaskId, QTimer*> timers_;
};

} // namespace vesk
