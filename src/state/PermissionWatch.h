#pragma once

#include <set>

namespace vesk {

class Permissions;

// Shares the one permission watcher between the windows that want it: it runs while at least
// one of them is open, so closing the Hub does not stop the updates the onboarding window, still
// open, waits for (and the other way round). Main thread.
class PermissionWatch {
  public:
    explicit PermissionWatch(Permissions& permissions) : permissions_(permissions) {}

    // Starts the watcher unless it runs; holding twice counts once.
    void hold(const void* holder);
    // Stops the watcher when the last holder lets go.
    void release(const void* holder);
    bool isHeld() const { return !holders_.empty(); }

  private:
    Permissions& permissions_;
    std::set<const void*> holders_;
};

} // namespace vesk
