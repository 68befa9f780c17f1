#pragma once

#include <deque>
#include <functional>

namespace vesk {

// Holds background jobs until the test runs them, one at a time on the test's thread, so a
// test can look at what happens while a download or a load is still in flight.
class ManualExecutor {
  public:
    std::function<void(std::function<void()>)> executor() {
        return [this](std::function<void()> job) { jobs_.push_back(std::move(job)); };
    }
    std::size_t pending() const { return jobs_.size(); }
    // Runs the oldest job; false when there was none.
    bool runNext() {
        if (jobs_.empty())
            return false;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        job();
        return true;
    }

  private:
    std::deque<std::function<void()>> jobs_;
};

} // namespace vesk
