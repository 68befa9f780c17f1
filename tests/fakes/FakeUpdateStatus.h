#pragma once

#include "platform/UpdateStatus.h"

namespace vesk {

// An update status the test sets (at first: no check possible, nothing waiting); set()
// announces the change as the real one does.
class FakeUpdateStatus final : public UpdateStatus {
  public:
    bool canCheck() const override { return canCheck_; }
    std::optional<QString> waitingVersion() const override { return waiting_; }
    void checkForUpdates() override { ++checks; }

    void set(bool canCheck, std::optional<QString> waiting) {
        canCheck_ = canCheck;
        waiting_ = std::move(waiting);
        emit changed();
    }

    int checks = 0;

  private:
    bool canCheck_ = false;
    std::optional<QString> waiting_;
};

} // namespace vesk
