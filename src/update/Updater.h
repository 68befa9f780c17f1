#pragma once

#include "base/Executor.h"
#include "platform/Scheduler.h"
#include "platform/UpdateStatus.h"
#include "update/UpdateCheck.h"
#include "update/UpdateRecord.h"

#include <QVersionNumber>
#include <atomic>
#include <filesystem>
#include <memory>

namespace vesk {
class PackageInstaller;
class SettingsStore;
class UpdatePresenter;
} // namespace vesk

namespace vesk::update {

// Vesk's own updater. With automatic checks on, it looks at the signed release feed shortly
// after start and then daily, never opening a window: a newer release only sets
// waitingVersion (the tray badges its icon), and with background installs on, its package is
// downloaded, verified and kept for the next start, when the user is asked to install it. A
// check the user starts (tray, Settings) shows its outcome and, for a newer release, offers
// to download, verify and install it.
class Updater final : public UpdateStatus {
    Q_OBJECT
  public:
    struct Collaborators {
        SettingsStore& store;
        Scheduler& scheduler;
        // Runs the blocking feed and package transfers off the main thread.
        Executor executor;
        PackageInstaller& installer;
        UpdatePresenter& presenter;
    };
    static constexpr Duration kFirstCheckDelay{30'000};
    static constexpr Duration kCheckInterval{24 * 3600 * 1000};
    static constexpr Duration kStagedOfferDelay{5'000};

    Updater(Collaborators collaborators, UpdateSource source, QVersionNumber running,
            std::filesystem::path packageFolder, QObject* parent = nullptr);
    // Transfers still running are abandoned.
    ~Updater() override;

    // Schedules the checks and offers a package staged by an earlier run.
    void start();

    bool canCheck() const override { return !busy_; }
    std::optional<QString> waitingVersion() const override { return waiting_; }
    void checkForUpdates() override;
    QString currentVersion() const override { return running_.toString(); }
    std::optional<QDateTime> lastCheck() const override { return record_.lastCheck(); }
    bool automaticChecks() const override { return record_.automaticChecks(); }
    void setAutomaticChecks(bool on) override;
    bool automaticDownloads() const override { return record_.automaticDownloads(); }
    void setAutomaticDownloads(bool on) override;

  private:
    enum class Origin { scheduled, user };

    void scheduleCheck(Duration delay);
    void runCheck(Origin origin);
    void checked(Origin origin, download::Result<CheckResult> result);
    // `staged`: its package is downloaded and verified already (the caller has just checked).
    void offer(const Release& release, bool staged);
    void fetchPackage(const Release& release, Origin origin);
    void fetched(const Release& release, Origin origin,
                 download::Result<std::filesystem::path> package);
    void install(const Release& release, const std::filesystem::path& package);
    void offerStaged();
    // The staged package, when it is still the verified file of a release newer than this one.
    std::optional<std::filesystem::path> stagedPackage(const Release& release) const;
    void setBusy(bool busy);
    void setWaiting(std::optional<QString> version);

    Collaborators collaborators_;
    UpdateRecord record_;
    UpdateSource source_;
    QVersionNumber running_;
    std::filesystem::path packageFolder_;
    Scheduler::TaskId nextCheck_ = Scheduler::kNoTask;
    bool busy_ = false;
    // Set when the updater goes: the workers' transfers stop at their next chunk.
    std::shared_ptr<std::atomic<bool>> stopping_ = std::make_shared<std::atomic<bool>>(false);
    std::optional<QString> waiting_;
};

} // namespace vesk::update
