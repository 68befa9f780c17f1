#pragma once

#include <pulse/thread-mainloop.h>

namespace vesk {

// Holds the lock of a libpulse threaded main loop for a scope. Inside the loop's own thread
// (a callback) the lock is already held, so it is not taken again.
class PulseLoopLock {
  public:
    explicit PulseLoopLock(pa_threaded_mainloop* loop)
        : loop_(pa_threaded_mainloop_in_thread(loop) ? nullptr : loop) {
        if (loop_)
            pa_threaded_mainloop_lock(loop_);
    }
    ~PulseLoopLock() {
        if (loop_)
            pa_threaded_mainloop_unlock(loop_);
    }
    PulseLoopLock(const PulseLoopLock&) = delete;
    PulseLoopLock& operator=(const PulseLoopLock&) = delete;

  private:
    pa_threaded_mainloop* loop_;
};

} // namespace vesk
