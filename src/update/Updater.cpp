/*
 * Drives updates from timers and user requests through check, offer, download and install. The
 * blocking steps run on the executor with copies of what they need, and their results return
 * through MainThread::post to checked() and fetched(), which decide the next step. The Origin
 * passed along settles whether the user sees windows or only the log and the waiting mark. busy_
 * keeps a second check from starting during a check or download, and record_ carries a finished
 * package over to later runs.
 */
#include "update/Updater.h"

#include "base/MainThread.h"
#include "platform/PackageInstaller.h"
#include "platform/UpdatePresenter.h"

#include <QLoggingCategory>
#include <QPointer>

namespace vesk::update {

namespace {

Q_LOGGING_CATEGORY(updates, "vesk.updates")

} // namespace

// record_ takes the store from the collaborators_ member, so collaborators_ must stay declared
// before it in the class.
Updater::Updater(Collaborators collaborators, UpdateSource source, QVersionNumber running,
                 std::filesystem::path packageFolder, QObject* parent)
    : UpdateStatus(parent), collaborators_(std::move(collaborators)), record_(collaborators_.store),
      source_(std::move(source)), running_(std::move(running)),
      packageFolder_(std::move(packageFolder)) {
}

Updater::~Updater() {
    // Workers share ownership of this flag, so they can still read it after the updater is gone;
    // results they post later find a null QPointer and are dropped.
    stopping_->store(true);
}

void Updater::start() {
    if (record_.automaticChecks())
        scheduleCheck(kFirstCheckDelay);
    // Independent of automatic checks: a package kept from an earlier run is offered after 5
    // seconds, ahead of the first check at 30, even when checks are switched off.
    if (record_.staged())
        collaborators_.scheduler.schedule(
            kStagedOfferDelay, [this] { offerStaged(); }, this);
}

void Updater::checkForUpdates() {
    // A request during a running check or download is dropped, and the running work keeps its
    // origin: a scheduled check does not begin to open windows.
    if (busy_)
        return;
    runCheck(Origin::user);
}

void Updater::setAutomaticChecks(bool on) {
    if (on == record_.automaticChecks())
        return;
    record_.setAutomaticChecks(on);
    collaborators_.scheduler.cancel(nextCheck_);
    nextCheck_ = Scheduler::kNoTask;
    if (on)
        scheduleCheck(kFirstCheckDelay);
    emit changed();
}

void Updater::setAutomaticDownloads(bool on) {
    if (on == record_.automaticDownloads())
        return;
    record_.setAutomaticDownloads(on);
    emit changed();
}

void Updater::scheduleCheck(Duration delay) {
    // Cancelling first keeps at most one check pending. nextCheck_ may be kNoTask here, so cancel
    // has to accept that value.
    collaborators_.scheduler.cancel(nextCheck_);
    nextCheck_ = collaborators_.scheduler.schedule(
        delay,
        [this] {
            // This task has fired, so its id is cleared before scheduleCheck below would try to
            // cancel it.
            nextCheck_ = Scheduler::kNoTask;
            if (!record_.automaticChecks())
                return;
            // The next check is booked before this one runs, so a failed or skipped check does not
            // break the daily chain.
            scheduleCheck(kCheckInterval);
            // A check the user started is under way: it answers this one too.
            if (!busy_)
                runCheck(Origin::scheduled);
        },
        this);
}

void Updater::runCheck(Origin origin) {
    // Raised before the work is handed over; checked() lowers it or passes it on to
    // fetchPackage().
    setBusy(true);
    const QPointer<Updater> self(this);
    // The newest feed date is read from record_ here, before the hand-over, so the worker never
    // uses the updater's members, which may be gone before it ends.
    collaborators_.executor([self, origin, source = source_, running = running_,
                             seen = record_.newestFeed(), stopping = stopping_] {
        auto result =
            checkForUpdate(source, running, seen, [stopping] { return stopping->load(); });
        // `self` travels through the worker untouched and is tested only in the posted call; a
        // test on the worker could pass just before the updater is destroyed.
        MainThread::post([self, origin, result = std::move(result)]() mutable {
            if (self)
                self->checked(origin, std::move(result));
        });
    });
}

void Updater::checked(Origin origin, download::Result<CheckResult> result) {
    if (!result) {
        setBusy(false);
        const QString reason = QString::fromStdString(result.error().message);
        qCWarning(updates).noquote() << "update check failed:" << reason;
        if (origin == Origin::user)
            collaborators_.presenter.showFailure(reason);
        return;
    }
    // Reached only after a successful check, so a failure leaves the last check time and the
    // newest feed date as they were.
    record_.noteFeed(result->feed.date());
    record_.setLastCheck(collaborators_.scheduler.clock().currentDate());
    const std::optional<Release>& release = result->offer;
    if (!release) {
        setBusy(false);
        setWaiting(std::nullopt);
        if (origin == Origin::user)
            collaborators_.presenter.showUpToDate(currentVersion());
        emit changed();
        return;
    }
    qCInfo(updates).noquote() << "Vesk" << release->versionText() << "is available";
    if (origin == Origin::user) {
        // Lowered before the offer, because accepting it can lead to fetchPackage(), which raises
        // it again.
        setBusy(false);
        offer(*release, stagedPackage(*release).has_value());
        return;
    }
    // Found by a scheduled check: the tray marks it, no window opens.
    setWaiting(release->versionText());
    if (record_.automaticDownloads() && !stagedPackage(*release)) {
        // busy_ stays set from the check into the download, so canCheck() does not turn true in
        // between; fetched() lowers it.
        fetchPackage(*release, Origin::scheduled);
        return;
    }
    setBusy(false);
}

void Updater::offer(const Release& release, bool staged) {
    // The user is looking at the update now: the tray's mark has done its work.
    setWaiting(std::nullopt);
    // The answer may come long after this call returns, so the callback owns a copy of the release
    // and tests `self`.
    const QPointer<Updater> self(this);
    collaborators_.presenter.offer(release.versionText(), release.notes, staged,
                                   [self, release](bool install) {
                                       if (!self || !install)
                                           return;
                                       // Looked up again when the user answers, since the file may
                                       // have changed while the offer was open; if it no longer
                                       // matches, the package is downloaded.
                                       if (auto staged = self->stagedPackage(release))
                                           self->install(release, *staged);
                                       else
                                           self->fetchPackage(release, Origin::user);
                                   });
}

void Updater::fetchPackage(const Release& release, Origin origin) {
    setBusy(true);
    const QPointer<Updater> self(this);
    collaborators_.executor([self, release, origin, folder = packageFolder_, stopping = stopping_] {
        download::TransferOptions options;
        options.cancelled = [stopping] { return stopping->load(); };
        // Only a download the user asked for shows progress, and each report is posted to the main
        // thread before the presenter is touched.
        if (origin == Origin::user) {
            options.progress = [self](double fraction) {
                MainThread::post([self, fraction] {
                    if (self)
                        self->collaborators_.presenter.showProgress(fraction);
                });
            };
        }
        auto package = downloadRelease(release, folder, options);
        MainThread::post([self, release, origin, package = std::move(package)]() mutable {
            if (self)
                self->fetched(release, origin, std::move(package));
        });
    });
}

void Updater::fetched(const Release& release, Origin origin,
                      download::Result<std::filesystem::path> package) {
    setBusy(false);
    if (!package) {
        const QString reason = QString::fromStdString(package.error().message);
        qCWarning(updates).noquote() << reason;
        if (origin == Origin::user)
            collaborators_.presenter.showFailure(reason);
        return;
    }
    // Recorded for both origins and before installing: if the user's install fails,
    // stagedPackage() can find the file again without a second download.
    record_.setStaged(UpdateRecord::Staged{release.version, release.deb.size, release.deb.sha256});
    if (origin == Origin::user)
        install(release, package.value());
    else
        qCInfo(updates).noquote() << "Vesk" << release.versionText()
                                  << "is downloaded and verified; it is offered at the next start";
}

void Updater::install(const Release& release, const std::filesystem::path& package) {
    const QPointer<Updater> self(this);
    const QString version = release.versionText();
    // The staged record is left alone whatever the outcome; offerStaged() clears it at a later
    // start, once the running version has caught up.
    collaborators_.installer.install(QString::fromStdString(package.string()),
                                     [self, version](std::optional<QString> failure) {
                                         if (!self)
                                             return;
                                         if (failure)
                                             self->collaborators_.presenter.showFailure(*failure);
                                         else
                                             self->collaborators_.presenter.showInstalling(version);
                                     });
}

void Updater::offerStaged() {
    const auto staged = record_.staged();
    if (!staged)
        return;
    // Rebuilt from the record alone: these three fields are what stagedPackage() compares.
    Release release;
    release.version = staged->version;
    release.deb.size = staged->size;
    release.deb.sha256 = staged->sha256;
    if (!stagedPackage(release)) {
        // Installed meanwhile, or the file is gone or changed: nothing to offer.
        record_.setStaged(std::nullopt);
        // The error code keeps a file that is already gone, or cannot be removed, from throwing.
        std::error_code ignored;
        std::filesystem::remove(packagePath(packageFolder_, staged->version), ignored);
        return;
    }
    offer(release, true);
}

std::optional<std::filesystem::path> Updater::stagedPackage(const Release& release) const {
    const auto staged = record_.staged();
    // Strictly newer is required: with 1.4.0 both staged and running, the package has been
    // installed and is not offered again.
    if (!staged || staged->version != release.version || !(release.version > running_))
        return std::nullopt;
    const std::filesystem::path path = packagePath(packageFolder_, staged->version);
    // The file is checked again: the cache folder is the user's to change.
    if (staged->size != release.deb.size || staged->sha256 != release.deb.sha256 ||
        !download::fileMatches(path, staged->size, staged->sha256.toStdString()))
        return std::nullopt;
    return path;
}

// changed() is emitted only on a real change, so callers may set the same state twice;
// setWaiting() works the same way.
void Updater::setBusy(bool busy) {
    if (busy_ == busy)
        return;
    busy_ = busy;
    emit changed();
}

void Updater::setWaiting(std::optional<QString> version) {
    if (waiting_ == version)
        return;
    waiting_ = std::move(version);
    emit changed();
}

} // namespace vesk::update
