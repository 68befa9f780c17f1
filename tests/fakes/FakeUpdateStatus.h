#pragma once

#include "platform/UpdateStatus.h"

namespace vesk {

// An update status the test sets (at first: no check possible, nothing waiting, never checked,
// version 1.2.3); set() announces the change as the real one does.
class FakeUpdateStatus final : public UpdateStatus {
  public:
    bool canCheck() const override { return canCheck_; }
    std::optional<QString> waitingVersion() const override { return waiting_; }
    void checkForUpdates() override { ++checks; }

    QString currentVersion() const override { return QStringLiteral("1.2.3"); }
    std::optional<QDateTime> lastCheck() const override { return lastCheck_; }
    bool automaticChecks() const override { return automaticChecks_; }
    void setAutomaticChecks(bool on) override {
        automaticChecks_ = on;
        emit changed();
    }
    bool automaticDownloads() const override { return automaticDownloads_; }
    void setAutomaticDownloads(bool on) override {
        automaticDownloads_ = on;
        emit changed();
    }

    void set(bool canCheck, std::optional<QString> waiting,
             std::optional<QDateTime> lastCheck = std::nullopt) {
        canCheck_ = canCheck;
        waiting_ = std::move(waiting);
        lastCheck_ = std::move(lastCheck);
        emit changed();
    }

    int checks = 0;

  private:
    bool canCheck_ = false;
    std::optional<QString> waiting_;
    std::optional<QDateTime> lastCheck_;
    bool automaticChecks_ = true;
    bool automaticDownloads_ = false;
};

} // namespace vesk
