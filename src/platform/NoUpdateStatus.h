#pragma once

#include "platform/UpdateStatus.h"

namespace vesk {

// The update status of a Vesk that has no updater: nothing can be checked, nothing waits, no
// check ever happened. The two automatic settings are kept for the session only, since there
// is nothing for them to steer.
class NoUpdateStatus final : public UpdateStatus {
  public:
    explicit NoUpdateStatus(QString currentVersion, QObject* parent = nullptr)
        : UpdateStatus(parent), currentVersion_(std::move(currentVersion)) {}

    bool canCheck() const override { return false; }
    std::optional<QString> waitingVersion() const override { return std::nullopt; }
    void checkForUpdates() override {}

    QString currentVersion() const override { return currentVersion_; }
    std::optional<QDateTime> lastCheck() const override { return std::nullopt; }
    bool automaticChecks() const override { return automaticChecks_; }
    void setAutomaticChecks(bool on) override { assign(automaticChecks_, on); }
    bool automaticDownloads() const override { return automaticDownloads_; }
    void setAutomaticDownloads(bool on) override { assign(automaticDownloads_, on); }

  private:
    void assign(bool& field, bool value) {
        if (field == value)
            return;
        field = value;
        emit changed();
    }

    QString currentVersion_;
    bool automaticChecks_ = true;
    bool automaticDownloads_ = false;
};

} // namespace vesk
