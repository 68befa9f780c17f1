#pragma once

#include "platform/Scheduler.h"

#include <QTimeZone>
#include <map>
#include <utility>

namespace vesk {

// A clock and scheduler that stand still until a test advances them. Advancing runs every task
// that falls due, in order of due time (ties in the order scheduled), with the clock set to
// each task's due time while it runs; tasks scheduled meanwhile run too if they fall due.
class ManualClock final : public Clock, public Scheduler {
  public:
    Duration now() const override { return now_; }
    QDateTime currentDate() const override;
    void setDate(const QDateTime& date) { date_ = date; }

    TaskId schedule(Duration delay, std::function<void()> task,
                    QObject* context = nullptr) override;
    void cancel(TaskId id) override;
    const Clock& clock() const override { return *this; }

    void advance(Duration by);
    // Number of tasks waiting to run.
    std::size_t pending() const { return tasks_.size(); }

  private:
    Duration now_{0};
    QDateTime date_ = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
    TaskId nextId_ = 1;
    // (due time, id) -> task; ids grow, so ties run in scheduling order.
    std::map<std::pair<Duration, TaskId>, std::function<void()>> tasks_;
};

} // namespace vesk
