#include "update/Updater.h"
#include "fakes/ManualClock.h"
#include "fakes/MemorySettingsStore.h"
#include "fakes/ReleaseServer.h"
#include "platform/PackageInstaller.h"
#include "platform/UpdatePresenter.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace vesk;
using update::Updater;
using namespace std::chrono_literals;

// Writes down each call as a short text, so a test can compare a whole sequence of windows at
// once. An offer isn't answered here: its reply is kept until the test calls it as the user would.
class RecordingPresenter final : public UpdatePresenter {
  public:
    void showUpToDate(const QString& version) override { shown << "up to date " + version; }
    void showFailure(const QString& reason) override { shown << "failure " + reason; }
    void offer(const QString& version, const QString&, bool downloaded,
               std::function<void(bool)> reply) override {
        shown << QStringLiteral("offer %1%2").arg(version, downloaded ? " downloaded" : "");
        answer = std::move(reply);
    }
    // Kept out of the list, since the number of progress steps depends on how the download is cut
    // up.
    void showProgress(double fraction) override { lastProgress = fraction; }
    void showInstalling(const QString& version) override { shown << "installing " + version; }

    QStringList shown;
    std::function<void(bool)> answer;
    double lastProgress = -1;
};

class RecordingInstaller final : public PackageInstaller {
  public:
    // Reads the package during the call, so the test can compare its bytes whatever happens to the
    // file later. It reports back before returning, so nothing has to be waited for after it.
    void install(const QString& path, std::function<void(std::optional<QString>)> done) override {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        installed << path;
        contents = file.readAll().toStdString();
        done(std::nullopt);
    }
    QStringList installed;
    std::string contents;
};

class UpdaterTest : public ::testing::Test {
  protected:
    // A package staged by an earlier run would otherwise still lie in the folder.
    UpdaterTest() { QDir(folder()).removeRecursively(); }

    std::unique_ptr<Updater> makeUpdater() {
        update::UpdateSource source{
            server_.feedUrl(), update::PublicKey::parse(ReleaseServer::publicKey()).value(), {}};
        // The running version is 1.0.0 for each updater, so a test chooses between "up to date"
        // and "offer" by the version it publishes.
        auto updater = std::make_unique<Updater>(
            Updater::Collaborators{
                .store = store_,
                .scheduler = clock_,
                // The transfers run inline: the loopback server answers on its own thread.
                .executor = [](std::function<void()> job) { job(); },
                .installer = installer_,
                .presenter = presenter_,
            },
            source, QVersionNumber(1, 0, 0), folder().toStdString());
        // Records canCheck() at each change, because a check can begin and end within one settle()
        // and the brief disabled state would go unseen. The updater is also the connection's
        // context, so the raw pointer isn't used after it is gone.
        QObject::connect(updater.get(), &UpdateStatus::changed, updater.get(),
                         [this, u = updater.get()] { canCheck_.push_back(u->canCheck()); });
        return updater;
    }

    // Delivers what the transfers posted back to the main thread.
    template <typename Condition> bool settle(Condition done) {
        // Real time, not the manual clock, since the events come from real transfers. After ten
        // seconds it gives up, and the last call of the condition tells success from a timeout.
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return done();
    }

    // A run with background installs on that finds `version` and stages its package.
    bool stageInTheBackground(const std::string& version) {
        server_.publish({{.version = version}});
        // Stored before the updater is made, as a user's earlier choice would be.
        store_.values["installUpdatesInBackground"] = true;
        auto first = makeUpdater();
        first->start();
        clock_.advance(Updater::kFirstCheckDelay);
        // The updater is destroyed on return, like a program that quits. The stored entry and the
        // file in the folder are what the next one finds.
        return settle([&] { return store_.values.contains("stagedUpdate"); });
    }

    static QString folder() { return testenv::root() + "/updates"; }
    std::size_t feedRequests() {
        std::size_t count = 0;
        for (const auto& request : server_.hub().requests())
            count += request.path == "/cdn/feed.json";
        return count;
    }
    std::size_t packageRequests() {
        std::size_t count = 0;
        for (const auto& request : server_.hub().requests())
            count += request.path.ends_with(".deb");
        return count;
    }

    ReleaseServer server_;
    ManualClock clock_;
    MemorySettingsStore store_;
    RecordingPresenter presenter_;
    RecordingInstaller installer_;
    std::vector<bool> canCheck_;
};

TEST_F(UpdaterTest, ScheduledChecksMarkTheTrayAndNeverOpenAWindow) {
    server_.publish({{.version = "1.1.0"}});
    auto updater = makeUpdater();
    updater->start();
    // One millisecond short of the delay nothing may be requested. Transfers run inline, so a
    // check started too early would already have been counted here.
    clock_.advance(Updater::kFirstCheckDelay - 1ms);
    EXPECT_EQ(feedRequests(), 0u);
    clock_.advance(1ms);
    ASSERT_TRUE(settle([&] { return updater->waitingVersion().has_value(); }));
    EXPECT_EQ(*updater->waitingVersion(), "1.1.0");
    EXPECT_TRUE(updater->lastCheck().has_value());
    EXPECT_TRUE(presenter_.shown.isEmpty());
    // Finding a version reads only the feed. With background installs off, the package waits for
    // the user's consent.
    EXPECT_EQ(packageRequests(), 0u);

    // Then once a day.
    clock_.advance(Updater::kCheckInterval);
    EXPECT_TRUE(settle([&] { return feedRequests() == 2; }));
    EXPECT_TRUE(presenter_.shown.isEmpty());
}

TEST_F(UpdaterTest, AutomaticChecksOffMeansNoCheckUntilTurnedOn) {
    server_.publish({{.version = "1.1.0"}});
    store_.values["checkUpdatesAutomatically"] = false;
    auto updater = makeUpdater();
    updater->start();
    // Two full intervals, so neither the first check nor a daily one can hide behind a short wait.
    clock_.advance(Updater::kCheckInterval * 2);
    EXPECT_EQ(feedRequests(), 0u);

    updater->setAutomaticChecks(true);
    EXPECT_EQ(store_.values["checkUpdatesAutomatically"], true);
    // Turning checks on takes effect in the running updater: the first check follows within the
    // usual delay, without a restart.
    clock_.advance(Updater::kFirstCheckDelay);
    EXPECT_TRUE(settle([&] { return updater->waitingVersion().has_value(); }));
}

TEST_F(UpdaterTest, AUsersCheckShowsItsOutcomeAndBlocksAnotherMeanwhile) {
    server_.publish({{.version = "1.0.0"}});
    auto updater = makeUpdater();
    updater->checkForUpdates();
    ASSERT_TRUE(settle([&] { return !presenter_.shown.isEmpty(); }));
    EXPECT_EQ(presenter_.shown, QStringList{"up to date 1.0.0"});
    // Disabled while the check ran, enabled again after.
    ASSERT_GE(canCheck_.size(), 2u);
    // The first recorded change is the one that disabled the check, and the state read afterwards
    // shows it enabled again.
    EXPECT_FALSE(canCheck_.front());
    EXPECT_TRUE(updater->canCheck());

    // 1.0.1 is newer than the running version, but the feed is signed with another key. It has to
    // end as a failure the user sees, not as an offer.
    server_.publish({{.version = "1.0.1"}}, ReleaseServer::Key::other);
    updater->checkForUpdates();
    ASSERT_TRUE(settle([&] { return presenter_.shown.size() == 2; }));
    EXPECT_TRUE(presenter_.shown[1].startsWith("failure bad signature"));
}

TEST_F(UpdaterTest, InstallingDownloadsVerifiesAndHandsThePackageOver) {
    const std::string bytes(80'000, 'p');
    server_.publish({{.version = "1.2.0", .bytes = bytes}});
    auto updater = makeUpdater();
    updater->start();
    clock_.advance(Updater::kFirstCheckDelay);
    ASSERT_TRUE(settle([&] { return updater->waitingVersion().has_value(); }));

    // The tray's "Update to 1.2.0…": the user attends to it, so the mark goes.
    updater->checkForUpdates();
    // The offer is ready once its reply has been stored, so that is what to wait for.
    ASSERT_TRUE(settle([&] { return bool(presenter_.answer); }));
    EXPECT_EQ(presenter_.shown, QStringList{"offer 1.2.0"});
    EXPECT_FALSE(updater->waitingVersion());

    presenter_.answer(true);
    ASSERT_TRUE(settle([&] { return !installer_.installed.isEmpty(); }));
    EXPECT_EQ(installer_.contents, bytes);
    // Only the last fraction is kept, and it has to reach exactly 1.0 for the bar to end full.
    EXPECT_EQ(presenter_.lastProgress, 1.0);
    EXPECT_EQ(presenter_.shown.last(), "installing 1.2.0");
    EXPECT_TRUE(updater->canCheck());
}

TEST_F(UpdaterTest, BackgroundInstallsStageThePackageAndOfferItAtTheNextStart) {
    ASSERT_TRUE(stageInTheBackground("1.3.0"));
    EXPECT_TRUE(presenter_.shown.isEmpty());
    EXPECT_TRUE(installer_.installed.isEmpty());
    // Taken after staging, to show below that the next start installs without fetching the package
    // again.
    const std::size_t downloads = packageRequests();

    auto next = makeUpdater();
    next->start();
    clock_.advance(Updater::kStagedOfferDelay);
    ASSERT_TRUE(settle([&] { return bool(presenter_.answer); }));
    EXPECT_EQ(presenter_.shown, QStringList{"offer 1.3.0 downloaded"});
    presenter_.answer(true);
    // No settle() is needed after the answer, as the package is already on disk and the installer
    // is called within the reply.
    ASSERT_EQ(installer_.installed.size(), 1);
    EXPECT_EQ(packageRequests(), downloads);
}

TEST_F(UpdaterTest, AStagedPackageThatChangedOnDiskIsDropped) {
    ASSERT_TRUE(stageInTheBackground("1.3.0"));
    // One more byte changes both the size and the checksum, so the file no longer matches what was
    // staged.
    QFile package(folder() + "/vesk_1.3.0.deb");
    ASSERT_TRUE(package.open(QIODevice::Append));
    package.write("x");
    package.close();

    auto next = makeUpdater();
    next->start();
    clock_.advance(Updater::kStagedOfferDelay);
    // Nothing is expected to appear, so there is no condition to wait for and one round of events
    // is enough.
    QCoreApplication::processEvents();
    EXPECT_TRUE(presenter_.shown.isEmpty());
    // Both the stored entry and the file have to go, or the same bad package would be looked at
    // again at each start.
    EXPECT_FALSE(store_.values.contains("stagedUpdate"));
    EXPECT_FALSE(package.exists());
}

} // namespace
