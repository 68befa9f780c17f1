#pragma once

#include "platform/UpdateStatus.h"

namespace vesk {

// The update status of a Vesk that has no updater: nothing can be checked, nothing waits.
class NoUpdateStatus final : public UpdateStatus {
  public:
    using UpdateStatus::UpdateStatus;

    bool canCheck() const override { return false; }
    std::optional<QString> waitingVersion() const override { return std::nullopt; }
    void checkForUpdates() override {}
};

} // namespace vesk
