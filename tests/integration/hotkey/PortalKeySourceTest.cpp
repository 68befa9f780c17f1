/*
 * Runs PortalKeySource against a fake desktop portal and checks which key downs and ups it makes
 * of the portal's signals. The steps build on each other: SetUp() starts a private bus,
 * startPortal() puts the fake and the source on it, and startSource() waits until the keys are
 * bound. A test then tells the fake what to send through fake(), and the source's reports collect
 * in `keys`. Gestures are timed by the manual clock, so a hold of several seconds costs no real
 * time, while waiting for the processes uses real time.
 */
#include "linux/PortalKeySource.h"
#include "fakes/ManualClock.h"
#include "hotkey/KeyCodes.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace vesk;

namespace {

// The portal knows these keys by shortcut ids: RA is "hold" and RC is "hands-free" in the signals
// and calls below.
constexpr int RA = KeyCode::rightAlt;  // the hold key
constexpr int RC = KeyCode::rightCtrl; // the hands-free key

// Runs the event loop while waiting, since D-Bus answers reach the source through it. The limit is
// 5 s of real time; the manual clock does not move here.
bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// A bus of its own with the fake portal on it (tests/integration/hotkey/fake_portal.py), so that
// nothing else on the session bus answers as the portal, and the key source on that bus with
// the manual clock. The test drives the fake over the source's own connection: a signal the
// fake sends before answering a call is queued ahead of that answer.
class PortalKeySourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // --nofork keeps the daemon a child of this process, so TearDown() can end it, and
        // --print-address=1 writes the address it chose to standard output, where it is read
        // below.
        bus_.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1"),
                    QStringLiteral("--address=unix:tmpdir=%1").arg(testenv::root())});
        ASSERT_TRUE(bus_.waitForStarted(5000)) << "dbus-daemon cannot be run";
        ASSERT_TRUE(bus_.waitForReadyRead(5000)) << "dbus-daemon printed no address";
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
    }

    // Undoes the setup from the top down: the source goes before its connection, and the portal
    // before the bus it talks on. Waiting for each process to end lets the same QProcess be
    // started again. It also works when no portal was started, which the test that calls it by
    // hand relies on.
    void TearDown() override {
        source.reset();
        QDBusConnection::disconnectFromBus(kConnection);
        for (QProcess* process : {&portal_, &bus_}) {
            process->terminate();
            process->waitForFinished(3000);
        }
    }

    // Starts the fake portal with `options` and a key source wanting Right Alt and Right Ctrl.
    void startPortal(const QStringList& options = {}) {
        // Only the fake's errors go to the test's output; its standard output stays readable here
        // for the "ready" line.
        portal_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        portal_.start(
            QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral(VESK_HOTKEY_TEST_DIR "/fake_portal.py"), address_} +
                options);
        ASSERT_TRUE(portal_.waitForReadyRead(10000)) << "the fake portal did not start";
        // The source is made only after this line, so its first call finds the portal already on
        // the bus.
        ASSERT_EQ(portal_.readLine().trimmed(), "ready");
        source = std::make_unique<PortalKeySource>(
            clock, QDBusConnection::connectToBus(address_, kConnection));
        QObject::connect(source.get(), &KeyEventSource::keyChanged,
                         [this](int keycode, bool down) { keys.emplace_back(keycode, down); });
        QObject::connect(source.get(), &KeyEventSource::bindingChanged,
                         [this] { ++bindingChanges; });
        source->setWantedKeys({RA, RC});
    }

    // Probes and starts the source, and waits until the desktop has bound its keys.
    void startSource() {
        ASSERT_TRUE(source->probe()) << source->problem().toStdString();
        ASSERT_TRUE(source->start());
        // The source asks for Pause but the fake binds F13, so seeing F13 proves that the
        // desktop's answer has arrived and not just that the request was made.
        ASSERT_TRUE(waitFor([this] { return source->boundTrigger(RA) == "F13"; }))
            << "the keys were never bound: " << source->problem().toStdString();
    }

    // Calls the fake portal and lets the signals it sent first arrive.
    QList<QVariant> fake(const QString& method, const QList<QVariant>& arguments = {}) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                           QStringLiteral("/org/freedesktop/portal/desktop"),
                                           QStringLiteral("org.vesk.test.FakePortal"), method);
        call.setArguments(arguments);
        // Looking the connection up by name gives the one the source uses, which keeps signals and
        // replies in one queue.
        const QDBusMessage reply = QDBusConnection(kConnection).call(call, QDBus::Block, 5000);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        // The blocking call does not run the event loop, so signals that came in ahead of the
        // reply are still waiting. These rounds deliver them before the caller looks at `keys` or
        // the bindings.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        return reply.arguments();
    }

    // The portal calls the fake has recorded so far, in order; empty when the call itself failed,
    // which fake() has then already reported.
    QStringList calls() {
        const QList<QVariant> reply = fake(QStringLiteral("Calls"));
        return reply.isEmpty() ? QStringList() : reply.first().toStringList();
    }

    static inline const QString kConnection = QStringLiteral("portal-key-source-test");
    ManualClock clock;
    std::unique_ptr<PortalKeySource> source;
    // Reports in the order they were emitted: the key code, then true for down and false for up.
    std::vector<std::pair<int, bool>> keys;
    int bindingChanges = 0;

  private:
    QProcess bus_;
    QProcess portal_;
    QString address_;
};

TEST_F(PortalKeySourceTest, RegistersFirstAsksForKeysNobodyTypesWithAndSaysWhichWereBound) {
    startPortal();
    EXPECT_EQ(source->boundTrigger(RA), "Pause") << "before the desktop answers: the key asked for";
    startSource();
    EXPECT_EQ(source->boundTrigger(RC), "F14");
    EXPECT_EQ(source->portalVersion(), 1u);
    // The shortcuts go into CreateSession's options as well as into BindShortcuts.
    EXPECT_EQ(calls(), (QStringList{"Register org.vesk.Vesk", "version",
                                    "CreateSession hold=Pause,hands-free=Scroll_Lock",
                                    "BindShortcuts hold=Pause,hands-free=Scroll_Lock"}));

    // Binding the keys may already have raised the count, so only its growth is checked.
    const int before = bindingChanges;
    fake("Rebind", {QStringLiteral("hold"), QStringLiteral("F15")});
    EXPECT_EQ(source->boundTrigger(RA), "F15") << "the user changed the key in the desktop";
    EXPECT_GT(bindingChanges, before);

    // No Release follows, so the up event expected below can come only from stop().
    fake("Press", {QStringLiteral("hold")});
    source->stop();
    EXPECT_EQ(keys.back(), std::make_pair(RA, false)) << "a key down at stop comes up";
    // Closing the session is not awaited by stop(), so the fake is asked repeatedly until it has
    // seen the call.
    ASSERT_TRUE(waitFor([this] { return calls().contains("Close"); })) << "the session stays open";
}

TEST_F(PortalKeySourceTest, AnOldPortalWithoutRegistryOrOneTheUserCancelsIsNoCrash) {
    struct Row {
        const char* name;
        QStringList options;
        bool bound;
    };
    const Row rows[] = {
        {"no host registry", {"--no-registry"}, true},
        {"dialog cancelled", {"--refuse"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The fake takes its options at launch, so each row needs a new bus and portal. In the
        // first round this ends the bus that the framework's own SetUp() started.
        TearDown();
        SetUp();
        startPortal(row.options);
        ASSERT_TRUE(source->probe());
        // Starting succeeds even in the row that is refused, because the refusal comes later as
        // the desktop's answer. startSource() would not do here: it insists on F13, which a
        // cancelled dialog never gives.
        ASSERT_TRUE(source->start());
        // Until the desktop answers, no key is known to reach Vesk, and nothing says why.
        EXPECT_TRUE(source->bindingPending());
        ASSERT_TRUE(waitFor([&] {
            return row.bound ? source->boundTrigger(RA) == "F13" : !source->problem().isEmpty();
        }));
        EXPECT_TRUE(waitFor([&] { return !source->bindingPending(); }));
        if (!row.bound) {
            EXPECT_TRUE(source->problem().contains("cancelled")) << source->problem().toStdString();
        }
    }
}

// What the desktop sends and when (ms on the manual clock), and the keys the source reports.
struct Signal {
    // Counted from the clock's zero, not from the previous signal, so the times in a scenario must
    // not go down.
    int at;
    const char* method; // Press (Activated) or Release (Deactivated)
    const char* id;
};

// expectPressesOnly is what the source is told before it starts; pressesOnly is what it must have
// concluded after the last signal.
struct Scenario {
    const char* name;
    bool expectPressesOnly;
    std::vector<Signal> sent;
    std::vector<std::pair<int, bool>> keys;
    bool pressesOnly;
};

// GoogleTest finds this by its name and prints the scenario's name in messages instead of the raw
// bytes of the struct.
void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

class PortalSignalsTest : public PortalKeySourceTest,
                          public ::testing::WithParamInterface<Scenario> {};

TEST_P(PortalSignalsTest, BecomeKeysGoingDownAndUp) {
    const Scenario& scenario = GetParam();
    startPortal();
    if (scenario.expectPressesOnly)
        source->expectPressesOnly();
    startSource();
    for (const Signal& signal : scenario.sent) {
        // Advances by the difference only: for signals at 500 and 530 the second step is 30 ms.
        clock.advance(Duration(signal.at) - clock.now());
        fake(QString::fromLatin1(signal.method), {QString::fromLatin1(signal.id)});
    }
    EXPECT_EQ(keys, scenario.keys);
    EXPECT_EQ(source->pressesOnly(), scenario.pressesOnly);
}

// The gap between presses decides. In NoDeactivatedEverTurnsToToggling the press at 0 is a down,
// the one at 4000 has no release before it and counts as the up, 6000 is a down again, 6040 is
// only 40 ms later and is dropped as auto-repeat, and 9000 is the up. Once a release has been
// seen, a late second press changes nothing, as the last row shows with its press at 5000.
const Scenario kScenarios[] = {
    {"HoldAndLetGo",
     false,
     {{0, "Press", "hold"}, {900, "Release", "hold"}},
     {{RA, true}, {RA, false}},
     false},
    {"RepeatedActivatedIsTheKeysAutoRepeat",
     false,
     {{0, "Press", "hold"},
      {500, "Press", "hold"},
      {530, "Press", "hold"},
      {560, "Press", "hold"},
      {2000, "Release", "hold"}},
     {{RA, true}, {RA, false}},
     false},
    {"HandsFreeKeyGoesDownAndUpBesideTheHoldKey",
     false,
     {{0, "Press", "hands-free"},
      {100, "Release", "hands-free"},
      {200, "Press", "hold"},
      {1500, "Release", "hold"}},
     {{RC, true}, {RC, false}, {RA, true}, {RA, false}},
     false},
    {"NoDeactivatedEverTurnsToToggling",
     false,
     {{0, "Press", "hold"},
      {4000, "Press", "hold"},
      {6000, "Press", "hold"},
      {6040, "Press", "hold"},
      {9000, "Press", "hold"}},
     {{RA, true}, {RA, false}, {RA, true}, {RA, false}},
     true},
    {"TogglingHandsFreePressIsAWholeGesture",
     false,
     {{0, "Press", "hands-free"}, {3000, "Press", "hands-free"}, {6000, "Press", "hands-free"}},
     {{RC, true}, {RC, false}, {RC, true}, {RC, false}, {RC, true}, {RC, false}},
     true},
    {"ADesktopKnownToSendNoReleasesTogglesFromTheStart",
     true,
     {{0, "Press", "hold"}, {3000, "Press", "hold"}},
     {{RA, true}, {RA, false}},
     true},
    {"ADeactivatedTurnsTogglingBackToHolding",
     true,
     {{0, "Press", "hold"},
      {3000, "Release", "hold"},
      {4000, "Press", "hold"},
      {4500, "Press", "hold"},
      {6000, "Release", "hold"}},
     {{RA, true}, {RA, false}, {RA, true}, {RA, false}},
     false},
    {"AfterAReleaseWasSeenALostOneIsNoToggle",
     false,
     {{0, "Press", "hold"},
      {1000, "Release", "hold"},
      {2000, "Press", "hold"},
      {5000, "Press", "hold"}},
     {{RA, true}, {RA, false}, {RA, true}},
     false},
};

// The scenario's name becomes part of the test's name, so it must be unique and made of letters
// and digits only.
INSTANTIATE_TEST_SUITE_P(Portal, PortalSignalsTest, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
