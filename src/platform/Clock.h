#pragma once

#include <QDateTime>
#include <chrono>

namespace vesk {

// Whole milliseconds: every delay of the app (the 220 ms rhythm window, the 400 ms error reset,
// the 300 s idle unload) is written in this one unit, so sums of times are exact.
using Duration = std::chrono::milliseconds;

// Where the app reads time. Production uses the steady clock and the system date; tests use
// a manual clock that moves only when a test advances it.
class Clock {
  public:
    virtual ~Clock() = default;
    // Monotonic time since an arbitrary origin; only differences are meaningful.
    virtual Duration now() const = 0;
    // The calendar date, for timestamps the user sees or that are stored.
    virtual QDateTime currentDate() const = 0;
};

} // namespace vesk
