#include "stt/SpeechAvailability.h"
#include "fakes/FakePermissionsProbe.h"
#include "fakes/FakeSpeechBackend.h"
#include "fakes/ManualClock.h"
#include "fakes/MemorySettingsStore.h"
#include "state/AppState.h"
#include "state/Prefs.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>

namespace vesk {
namespace {

class SpeechAvailabilityTest : public ::testing::Test {
  protected:
    SpeechAvailabilityTest() {
        backend.addLocale("es-ES");
        backend.addLocale("en-US");
        backend.addLocale("de-DE");
        backend.addLocale("fr-FR", false);
        // A region served by another locale's model is not installed in its own right.
        backend.addLocale("es-MX", {"es-ES", true, true});
    }

    // Scans run only when the test lets them.
    SpeechAvailability availability{
        backend, [this](std::function<void()> job) { held.push_back(std::move(job)); }};
    FakeSpeechBackend backend;
    std::vector<std::function<void()>> held;
};

TEST_F(SpeechAvailabilityTest, ScanListsInstalledLocalesByDisplayNameAndResetsTheCache) {
    availability.hasOfflineModel("fr-FR"); // cached false
    availability.hasOfflineModel("it-IT"); // cached false: no recogniser at all
    int calls = 0;
    QStringList installed;
    availability.scan([&](const QStringList& list) {
        ++calls;
        installed = list;
    });
    EXPECT_TRUE(availability.isScanning());
    bool secondCalled = false;
    availability.scan([&](const QStringList&) { secondCalled = true; });
    ASSERT_EQ(held.size(), 1u) << "a second scan starts nothing";

    held.front()();
    EXPECT_EQ(calls, 0) << "the result is delivered on the main loop";
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(secondCalled);
    EXPECT_FALSE(availability.isScanning());
    // English (United States), German, Spanish (Spain): by name, not by identifier.
    EXPECT_EQ(installed, QStringList({"en-US", "de-DE", "es-ES"}));
    QHash<QString, bool> expected{{"de-DE", true}, {"en-US", true}, {"es-ES", true}};
    EXPECT_EQ(availability.probeCache(), expected);

    availability.scan([](const QStringList&) {});
    EXPECT_EQ(held.size(), 2u) << "a finished scan lets the next one start";
}

TEST_F(SpeechAvailabilityTest, ProbesOnceAndInvalidateForgetsOnlyNegativeAnswers) {
    EXPECT_TRUE(availability.hasOfflineModel("en-US"));
    EXPECT_FALSE(availability.hasOfflineModel("fr-FR"));
    EXPECT_FALSE(availability.hasOfflineModel("xx-XX")) << "no recogniser means no model";
    EXPECT_TRUE(availability.hasOfflineModel("es-MX")) << "served on the device";
    const int asked = backend.recognizerRequests().size();
    availability.hasOfflineModel("en-US");
    availability.hasOfflineModel("fr-FR");
    EXPECT_EQ(backend.recognizerRequests().size(), asked) << "answered from the cache";

    availability.invalidate();
    QHash<QString, bool> expected{{"en-US", true}, {"es-MX", true}};
    EXPECT_EQ(availability.probeCache(), expected);
    // The French model was added since: the next check finds it.
    backend.addLocale("fr-FR", true);
    EXPECT_TRUE(availability.hasOfflineModel("fr-FR"));
}

TEST_F(SpeechAvailabilityTest, AScanStartingAfterItsOwnerIsGoneDoesNothing) {
    std::vector<std::function<void()>> jobs;
    bool called = false;
    {
        SpeechAvailability shortLived(backend,
                                      [&](std::function<void()> job) { jobs.push_back(job); });
        shortLived.scan([&](const QStringList&) { called = true; });
    }
    jobs.front()();
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_TRUE(backend.recognizerRequests().isEmpty()) << "the backend may be gone as well";
}

// A backend whose list of locales takes as long as the test wants, on the scan's thread.
class SlowBackend final : public SpeechBackend {
  public:
    SpeechAuthorization authorizationStatus() const override {
        return SpeechAuthorization::authorized;
    }
    SpeechAuthorization requestAuthorization() override { return SpeechAuthorization::authorized; }
    QStringList supportedLocales() const override {
        entered.release();
        proceed.acquire();
        return {"en-US", "es-ES"};
    }
    std::shared_ptr<SpeechRecognizer> recognizer(const QString& locale) override {
        log("asked for " + locale);
        return nullptr;
    }
    std::shared_ptr<SpeechRecognizer> defaultRecognizer() override { return nullptr; }

    void log(const QString& event) {
        std::lock_guard lock(mutex);
        events << event;
    }

    mutable std::binary_semaphore entered{0}, proceed{0};
    std::mutex mutex;
    QStringList events;
};

// Vesk quitting while it scans: the availability goes first and the backend right after it,
// so the availability must not go while the scan is still asking the backend.
TEST(SpeechAvailabilityShutdown, TheOwnerWaitsForAScanThatIsAskingTheBackend) {
    SlowBackend slow;
    std::thread worker;
    auto availability = std::make_unique<SpeechAvailability>(
        slow, [&](std::function<void()> job) { worker = std::thread(std::move(job)); });
    availability->scan([](const QStringList&) {});
    slow.entered.acquire();

    std::thread resume([&] { slow.proceed.release(); });
    availability.reset();
    slow.log("availability gone");
    resume.join();
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(slow.events.join(", ").toStdString(),
              "asked for en-US, asked for es-ES, availability gone");
}

TEST(SpeechAvailabilityInAppState, TheStateListsInstalledAndMissingLanguagesOfTheMachine) {
    FakeSpeechBackend backend;
    backend.addLocale("en-US");
    backend.addLocale("es-CO", false);
    SpeechAvailability availability(backend); // scans on the thread pool
    MemorySettingsStore store;
    Prefs prefs(store, kRecommendedModel); // mixed: es-CO and en-US
    FakePermissionsProbe permissions;
    ManualClock clock;
    AppState state(prefs, permissions, availability, clock);

    EXPECT_EQ(state.missingLanguages(), QStringList{"es-CO"});
    for (int round = 0; state.scanningLanguages() && round < 1000; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(state.scanningLanguages());
    EXPECT_EQ(state.installedLanguages(), QStringList{"en-US"});

    // Spanish installed since: the next permission refresh finds it.
    backend.addLocale("es-CO", true);
    state.refreshPermissions();
    EXPECT_TRUE(state.missingLanguages().isEmpty());
}

} // namespace
} // namespace vesk
