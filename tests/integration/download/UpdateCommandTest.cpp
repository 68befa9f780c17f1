// The real program's --check-update and --update --download-only against a signed feed on the
// loopback hub (VESK_UPDATE_FEED and the test build's VESK_UPDATE_PUBLIC_KEY point it there).
#include "fakes/ReleaseServer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using vesk::LoopbackHub;
using vesk::ReleaseServer;

struct Outcome {
    int status;
    QString out;
    QString err;
};

class UpdateCommand : public ::testing::Test {
  protected:
    // A new fixture is built for each test, so both deletions run before each one. What an earlier
    // run of the program left on disk, a package or its settings file, would otherwise show up in
    // the next test. XDG_CACHE_HOME and XDG_CONFIG_HOME must already name test folders, because
    // what lies under them is removed.
    UpdateCommand() {
        QDir(packages()).removeRecursively();
        QFile::remove(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/Vesk/Vesk.conf");
    }

    Outcome vesk(const QStringList& arguments) { return run(server_.feedUrl(), arguments); }

    // The program with `feed` as its update feed, trusting the test key.
    static Outcome run(const std::string& feed, const QStringList& arguments) {
        QProcess process;
        // Starts from the test's own environment, so the child sees the same XDG folders that the
        // fixture empties and inspects.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VESK_UPDATE_FEED", QString::fromStdString(feed));
        environment.insert("VESK_UPDATE_PUBLIC_KEY",
                           QString::fromStdString(ReleaseServer::publicKey()));
        process.setProcessEnvironment(environment);
        process.start(VESK_EXECUTABLE, arguments);
        // An EXPECT, since ASSERT cannot be used in a function that returns a value. After a
        // timeout the outcome is still returned, and the QProcess destructor kills the child.
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    static QString packages() {
        return QString::fromLocal8Bit(qgetenv("XDG_CACHE_HOME")) + "/Vesk/updates";
    }
    // Hidden files count too, so a partial download under a dotted name would be noticed. A folder
    // that does not exist gives an empty list, just like an empty one.
    static QStringList packagesLeft() {
        return QDir(packages()).entryList(QDir::Files | QDir::Hidden);
    }

    ReleaseServer server_;
};

TEST_F(UpdateCommand, FindsDownloadsAndVerifiesANewerRelease) {
    ReleaseServer::Entry newer{.version = "9.2.0"};
    // The newest release is listed second, so taking the first entry would give 9.2.0, and so
    // would comparing as text, where '2' sorts after '1'.
    server_.publish({newer, {.version = "9.10.0", .bytes = std::string(70'000, 'n')}});

    const Outcome check = vesk({"--check-update"});
    ASSERT_EQ(check.status, 0) << check.err.toStdString();
    // 9.10.0 is newer than 9.2.0: versions compare number by number.
    EXPECT_EQ(check.out, "Vesk 9.10.0 is ready to install.\n");

    const Outcome update = vesk({"--update", "--download-only"});
    ASSERT_EQ(update.status, 0) << update.err.toStdString();
    // The path is the last line printed. Without trimmed() the closing newline would make the last
    // piece of the split empty.
    const QString path = update.out.trimmed().split('\n').last();
    EXPECT_EQ(path, packages() + "/vesk_9.10.0.deb");
    QFile package(path);
    EXPECT_EQ(package.size(), 70'000);
    // Exactly one file: no partial download beside it, and no package for 9.2.0.
    EXPECT_EQ(packagesLeft(), QStringList{"vesk_9.10.0.deb"});
}

TEST_F(UpdateCommand, NothingNewerIsUpToDate) {
    // The running version and older ones are never offered: no downgrade.
    server_.publish({{.version = VESK_VERSION}, {.version = "0.0.9"}});
    // Having nothing to install is a success in both modes, with the same message and exit status
    // 0.
    for (const QStringList& arguments :
         {QStringList{"--check-update"}, QStringList{"--update", "--download-only"}}) {
        const Outcome run = vesk(arguments);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, "Vesk is up to date.\n");
    }
    EXPECT_TRUE(packagesLeft().isEmpty());
}

TEST_F(UpdateCommand, BadFeedsAndPackagesAreRefusedAndLeaveNothing) {
    // The last two cases depend on the feed describing a package of 50,000 bytes. Serving 20,000
    // then fails on size, while 50,000 times 'x' passes the size test and fails only on the
    // checksum.
    const std::string good(50'000, 'd');
    struct Case {
        const char* name;
        std::function<void(ReleaseServer&)> publish;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"signed by another key",
         [](ReleaseServer& s) { s.publish({{.version = "9.0.0"}}, ReleaseServer::Key::other); },
         "bad signature"},
        {"altered after signing",
         [](ReleaseServer& s) {
             // The replacement has the same five characters' length, so the feed stays well formed
             // and only its signature can be at fault.
             s.publish({{.version = "9.0.0"}}, ReleaseServer::Key::test,
                       [](std::string& feed) { feed.replace(feed.find("9.0.0"), 5, "9.0.1"); });
         },
         "bad signature"},
        {"malformed though signed",
         [](ReleaseServer& s) { s.publishText(R"({"releases": [{"version": "9"}]})"); },
         "malformed feed"},
        {"truncated package",
         [&](ReleaseServer& s) {
             s.publish({{.version = "9.0.0", .servedBytes = good.substr(0, 20'000)}});
         },
         "size mismatch"},
        {"right size, wrong checksum",
         [&](ReleaseServer& s) {
             s.publish({{.version = "9.0.0", .servedBytes = std::string(50'000, 'x')}});
         },
         "checksum mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A server for each case, so nothing published by an earlier one is served. The call below
        // is qualified because the local variable `run` already hides the function of that name.
        ReleaseServer server;
        c.publish(server);
        const Outcome run = UpdateCommand::run(server.feedUrl(), {"--update", "--download-only"});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.contains(c.error)) << run.err.toStdString();
        EXPECT_TRUE(packagesLeft().isEmpty()) << packagesLeft().join(' ').toStdString();
    }
}

// Each vesk() call is a new process, so the date of the newest feed seen has to outlast the first
// run. That run must succeed, or there would be nothing for the second feed to be older than.
TEST_F(UpdateCommand, AnOlderFeedReplayedIsRefused) {
    server_.publish({{.version = "9.1.0", .date = "2026-12-20"}});
    ASSERT_EQ(vesk({"--check-update"}).status, 0);
    // Someone serves last month's feed again, validly signed: it could hide 9.1.0's fixes.
    server_.publish({{.version = "9.0.0", .date = "2026-11-20"}});
    const Outcome replay = vesk({"--check-update"});
    EXPECT_EQ(replay.status, 1);
    EXPECT_TRUE(replay.err.contains("older than one already seen")) << replay.err.toStdString();
}

TEST_F(UpdateCommand, UnreachableFeedAndPlainHttpAreClearErrors) {
    // Counts on nothing listening on port 9. Plain http is accepted for a loopback address, so the
    // error is about reaching the feed and not about its scheme.
    const Outcome unreachable = run("http://127.0.0.1:9/feed.json", {"--check-update"});
    EXPECT_EQ(unreachable.status, 1);
    EXPECT_TRUE(unreachable.err.contains("cannot reach the update feed"));
    // Plain http away from this machine is refused before anything is fetched.
    const Outcome plain = run("http://example.org/feed.json", {"--check-update"});
    EXPECT_EQ(plain.status, 1);
    EXPECT_TRUE(plain.err.contains("https only")) << plain.err.toStdString();
}

} // namespace
