#pragma once

#include <QDateTime>
#include <chrono>

namespace vesk {

// Seconds as a floating-point duration: every delay of the app (0.22 s rhythm window,
// 1.2 ms typing pause, 300 s idle unload) is written in this one unit.
using Duration = std::chrono::duration<double>;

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
