// Runs the commands of sway's key bindings as the test's own user. The test desktop's sway runs
// as user nobody without the session bus (scripts/test-session-sway), so what its bindings exec
// cannot reach the Vesk under test; on a user's desktop sway runs them itself. The relay follows
// sway's binding events over its IPC socket and runs each binding's exec commands, as sway
// would, while sway still does everything else a binding does (its modes).
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>

namespace e2e {

class SwayExecRelay {
  public:
    SwayExecRelay();
    ~SwayExecRelay();
    SwayExecRelay(const SwayExecRelay&) = delete;
    SwayExecRelay& operator=(const SwayExecRelay&) = delete;

    // Subscribed to sway's binding events.
    bool ready() const { return fd_ >= 0; }
    // The commands run so far, in order.
    QStringList ran() const;

  private:
    void follow();

    int fd_ = -1;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    QStringList ran_;
    std::thread thread_;
};

} // namespace e2e
