/*
 * Checks AppState, which holds the phase, the status line, the last error, the permissions and the
 * language choices, and signals when one of them changes. The fixture owns the settings, the fakes
 * and the clock, and makeState builds an AppState on them, so a test sets the grants and languages
 * it wants to start from before that call. Time moves through clock.advance and a language scan
 * ends through finishScan, so a test decides when the delayed callbacks arrive.
 */
#include "state/AppState.h"
#include "state/Prefs.h"

#include "fakes/FakeLanguageAvailability.h"
#include "fakes/FakePermissionsProbe.h"
#include "fakes/ManualClock.h"
#include "fakes/MemorySettingsStore.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vesk;

namespace {

class AppStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        languages.installed = {"es-CO", "en-US"};
        prefs = std::make_unique<Prefs>(store, kRecommendedModel);
    }
    // Replaces the state of an earlier call, so a reference from that call must not be used
    // afterwards. The connection is made once the constructor is done, so signals sent during
    // construction are not counted, and changes runs on from one state to the next.
    AppState& makeState() {
        state = std::make_unique<AppState>(*prefs, permissions, languages, clock);
        QObject::connect(state.get(), &AppState::changed, [this] { ++changes; });
        return *state;
    }

    // Members are destroyed from the last to the first, so state goes before the clock, the fakes
    // and the prefs it was built on, and prefs goes before its store. Keep that order when adding
    // a member.
    MemorySettingsStore store;
    std::unique_ptr<Prefs> prefs;
    FakePermissionsProbe permissions;
    FakeLanguageAvailability languages;
    ManualClock clock;
    std::unique_ptr<AppState> state;
    int changes = 0;
};

} // namespace

TEST_F(AppStateTest, StartsReadyReadsPermissionsAndScans) {
    // By position these are microphone, speech and accessibility.
    permissions.grants = {true, false, true};
    AppState& s = makeState();
    EXPECT_EQ(s.phase(), Phase::idle);
    EXPECT_EQ(s.status(), "Ready.");
    EXPECT_EQ(s.pendingMode(), OutputMode::transcribe());
    EXPECT_TRUE(s.micGranted());
    EXPECT_FALSE(s.speechGranted());
    EXPECT_EQ(permissions.reads, 1);
    EXPECT_TRUE(s.scanningLanguages());

    languages.finishScan();
    EXPECT_FALSE(s.scanningLanguages());
    EXPECT_EQ(s.installedLanguages(), QStringList({"es-CO", "en-US"}));
    // The first read came from construction, the second from the end of the scan.
    EXPECT_EQ(permissions.reads, 2);
}

TEST_F(AppStateTest, ErrorReturnsToIdleAfterTheResetDelayKeepingTheMessage) {
    AppState& s = makeState();
    s.fail("No microphone.");
    EXPECT_EQ(s.phase(), Phase::error);
    EXPECT_EQ(s.status(), "No microphone.");
    EXPECT_EQ(s.lastError(), "No microphone.");
    // The reset is due 400 ms after the failure: at 390 ms the phase is still error, and 10 ms
    // more make it idle. Only the phase goes back; the message and the last error stay.
    clock.advance(Duration(390));
    EXPECT_EQ(s.phase(), Phase::error);
    clock.advance(Duration(10));
    EXPECT_EQ(s.phase(), Phase::idle);
    EXPECT_EQ(s.status(), "No microphone.");
    EXPECT_EQ(s.lastError(), "No microphone.");
}

TEST_F(AppStateTest, ANewPressBeforeTheResetIsLeftAlone) {
    AppState& s = makeState();
    s.fail("Failed.");
    clock.advance(Duration(200));
    s.setPhase(Phase::arming);
    EXPECT_EQ(s.lastError(), std::nullopt);
    // Passes the reset due at 400 ms, which must not turn the new arming phase into idle.
    clock.advance(Duration(1000));
    EXPECT_EQ(s.phase(), Phase::arming);
}

TEST_F(AppStateTest, ASecondFailureGetsItsOwnFullErrorMoment) {
    AppState& s = makeState();
    s.fail("First.");
    clock.advance(Duration(300));
    // Comes at 300 ms, so its own reset is due at 700 ms. The next step ends at 600 ms, past the
    // first reset at 400 ms, which must no longer act; the last 100 ms reach 700.
    s.fail("Second.");
    clock.advance(Duration(300));
    EXPECT_EQ(s.phase(), Phase::error);
    clock.advance(Duration(100));
    EXPECT_EQ(s.phase(), Phase::idle);
    EXPECT_EQ(clock.pending(), 0u);
}

TEST_F(AppStateTest, SetPhaseStatusAndLastError) {
    AppState& s = makeState();
    s.fail("Broken.");
    // Setting the error phase again changes the status but keeps the last error. Leaving that
    // phase clears it, and a call without a text leaves the status as it was.
    s.setPhase(Phase::error, QString("Still broken."));
    EXPECT_EQ(s.status(), "Still broken.");
    EXPECT_EQ(s.lastError(), "Broken.");

    s.setPhase(Phase::idle);
    EXPECT_EQ(s.status(), "Still broken.");
    EXPECT_EQ(s.lastError(), std::nullopt);

    s.setPhase(Phase::recording, QString("Listening…"));
    EXPECT_EQ(s.status(), "Listening…");
    EXPECT_TRUE(Phases::isBusy(s.phase()));
    EXPECT_FALSE(Phases::isBusy(Phase::error));
    EXPECT_EQ(Phases::rawValue(Phase::processing), "processing");
}

TEST_F(AppStateTest, MissingLanguages) {
    struct Case {
        const char* engine;
        const char* localeID;
        QStringList installed;
        QStringList missing;
        bool everyMissing;
    };
    // With the apple engine, mixed needs both es-CO and en-US, and any other locale needs itself.
    // The whisper row has nothing installed and still misses nothing. The last field is true when
    // something is needed and none of it is installed, so an empty missing list gives false.
    const Case cases[] = {
        {"apple", "mixed", {"es-CO", "en-US"}, {}, false},
        {"apple", "mixed", {"en-US"}, {"es-CO"}, false},
        {"apple", "mixed", {}, {"es-CO", "en-US"}, true},
        {"apple", "de-DE", {"en-US"}, {"de-DE"}, true},
        {"whisper", "mixed", {}, {}, false},
    };
    for (const Case& c : cases) {
        prefs->setEngine(c.engine);
        prefs->setLocaleID(c.localeID);
        languages.installed = c.installed;
        AppState& s = makeState();
        EXPECT_EQ(s.missingLanguages(), c.missing) << c.engine << " " << c.localeID;
        EXPECT_EQ(s.everyLanguageMissing(), c.everyMissing) << c.engine << " " << c.localeID;
    }
}

TEST_F(AppStateTest, RefreshNotifiesOnlyRealChanges) {
    AppState& s = makeState();
    // The scan is ended before the counts are taken, so what its end causes is not mistaken for an
    // effect of the refresh.
    languages.finishScan();
    int micSignals = 0;
    QObject::connect(&s, &AppState::micGrantedChanged, [&] { ++micSignals; });
    const int before = changes;
    const int invalidationsBefore = languages.invalidations;

    s.refreshPermissions();
    EXPECT_EQ(changes, before);
    // The refresh drops the known languages even when no permission has changed and nothing is
    // signalled.
    EXPECT_EQ(languages.invalidations, invalidationsBefore + 1);

    permissions.grants.microphone = false;
    s.refreshPermissions();
    EXPECT_EQ(micSignals, 1);
    EXPECT_EQ(changes, before + 1);

    // These three set values the state already holds, so the count must not move.
    s.setLevel(0);
    s.setPendingMode(OutputMode::transcribe());
    s.setPhase(Phase::idle);
    EXPECT_EQ(changes, before + 1);
    s.setPendingMode(OutputMode::write("en"));
    EXPECT_EQ(changes, before + 2);
}

TEST_F(AppStateTest, SessionPinCyclesThroughThePair) {
    AppState& s = makeState();
    prefs->setUsualSpeech(UsualSpeech::detect);
    // Speech is to be detected and nothing is pinned, so a hint is needed. A pin settles it, and
    // so does a fixed usual language, as the end of the test shows. The pin goes from none to es,
    // then en, then back to none.
    EXPECT_TRUE(s.needsHintToDecide());
    s.cycleSessionPin();
    EXPECT_EQ(s.sessionPin(), "es");
    EXPECT_FALSE(s.needsHintToDecide());
    s.cycleSessionPin();
    EXPECT_EQ(s.sessionPin(), "en");
    s.cycleSessionPin();
    EXPECT_EQ(s.sessionPin(), std::nullopt);

    // The pair is read at the time of the call: a pin no longer in the pair is cleared.
    s.setSessionPin(QString("fr"));
    s.cycleSessionPin();
    EXPECT_EQ(s.sessionPin(), std::nullopt);
    prefs->setUsualSpeech(UsualSpeech::languageB);
    EXPECT_FALSE(s.needsHintToDecide());
}

// The order of the messages differs from the order of the fields: microphone, then accessibility,
// then speech. With the microphone alone granted, the message names Accessibility, and speech is
// named once that is granted too.
TEST_F(AppStateTest, MissingPermissionNamesTheFirstInFixedOrder) {
    struct Case {
        PermissionGrants grants;
        std::optional<QString> message;
    };
    const Case cases[] = {
        {{false, false, false}, "Grant Microphone in Sound Settings."},
        {{true, false, false}, "Grant Accessibility in Accessibility Settings."},
        {{true, false, true}, "Install Speech Recognition with the package manager."},
        {{true, true, true}, std::nullopt},
    };
    for (const Case& c : cases) {
        permissions.grants = c.grants;
        EXPECT_EQ(makeState().missingPermission(), c.message);
    }
}

TEST_F(AppStateTest, LateCallbacksAfterDestructionDoNothing) {
    // Building the state starts a scan and the failure schedules a reset, so both callbacks are
    // still outstanding when the state is destroyed.
    makeState().fail("Gone.");
    state.reset();
    const int reads = permissions.reads;
    const int invalidations = languages.invalidations;
    // The error reset falls due and the language scan ends after the state is gone: neither may
    // reach it (a finished scan would read the permissions again).
    clock.advance(Duration(1000));
    languages.finishScan();
    EXPECT_EQ(clock.pending(), 0u);
    EXPECT_FALSE(languages.scanning());
    EXPECT_EQ(permissions.reads, reads);
    EXPECT_EQ(languages.invalidations, invalidations);
}
