// What changing a setting sets off, whoever changes it: the missing languages are read again for
// a new language or engine, a new Whisper model drops the loaded one, and "Launch at login"
// writes or removes the autostart entry, saying so in the status line when it cannot.
#include "app/SettingsEffects.h"
#include "state/AppState.h"
#include "state/LoginItem.h"
#include "state/Prefs.h"
#include "stt/WhisperModelFolder.h"
#include "stt/WhisperTranscriber.h"

#include "fakes/FakeLanguageAvailability.h"
#include "fakes/FakePermissionsProbe.h"
#include "fakes/FakeWhisperEngine.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/MemorySettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vesk {
namespace {

class SettingsEffectsTest : public ::testing::Test {
  protected:
    SettingsEffectsTest() {
        languages.installed = {"en-US"};
        prefs.setLocaleID("en-US");
        state = std::make_unique<AppState>(prefs, probe, languages, clock);
        whisper = std::make_unique<WhisperTranscriber>(
            engine, clock, home.path(), [this] { return prefs.whisperModel(); },
            executor.executor());
        loginItem = std::make_unique<LoginItem>(*state, autostart(), "/usr/bin/vesk");
        effects = std::make_unique<SettingsEffects>(SettingsEffects::Collaborators{
            .prefs = prefs, .state = *state, .whisper = *whisper, .loginItem = *loginItem});
    }

    QString autostart() const { return home.path() + "/autostart"; }
    void loadWhisper() {
        const QString folder = WhisperModelFolder::path(home.path(), prefs.whisperModel());
        QDir().mkpath(folder);
        QFile(folder + "/model.json").open(QIODevice::WriteOnly);
        whisper->prepare();
        do
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        while (executor.runNext());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }

    QTemporaryDir home;
    MemorySettingsStore store;
    Prefs prefs{store, QStringLiteral("ggml-base")};
    FakePermissionsProbe probe;
    FakeLanguageAvailability languages;
    ManualClock clock;
    std::shared_ptr<FakeWhisperEngine> engine = std::make_shared<FakeWhisperEngine>();
    ManualExecutor executor;
    std::unique_ptr<AppState> state;
    std::unique_ptr<WhisperTranscriber> whisper;
    std::unique_ptr<LoginItem> loginItem;
    std::unique_ptr<SettingsEffects> effects;
};

TEST_F(SettingsEffectsTest, ANewLanguageOrEngineReadsTheMissingLanguagesAgain) {
    EXPECT_TRUE(state->missingLanguages().isEmpty());
    prefs.setLocaleID("de-DE");
    EXPECT_EQ(state->missingLanguages(), QStringList{"de-DE"});
    prefs.setEngine("whisper");
    EXPECT_TRUE(state->missingLanguages().isEmpty());
}

TEST_F(SettingsEffectsTest, ChoosingAnotherWhisperModelUnloadsTheLoadedOne) {
    loadWhisper();
    ASSERT_TRUE(whisper->isLoaded());
    prefs.setWhisperModel("ggml-base"); // the same model: nothing changes
    EXPECT_TRUE(whisper->isLoaded());
    prefs.setWhisperModel("ggml-tiny");
    EXPECT_FALSE(whisper->isLoaded());
    EXPECT_EQ(whisper->state(), WhisperTranscriber::State::notInstalled());
}

TEST_F(SettingsEffectsTest, LaunchAtLoginWritesAndRemovesTheEntryOrSaysWhyItCannot) {
    const QString entry = autostart() + "/org.vesk.Vesk.desktop";
    prefs.setLaunchAtLogin(true);
    EXPECT_TRUE(QFile::exists(entry));
    prefs.setLaunchAtLogin(false);
    EXPECT_FALSE(QFile::exists(entry));

    // A file where the folder should be: the entry cannot be written, the wish is kept.
    ASSERT_TRUE(QDir(autostart()).removeRecursively());
    ASSERT_TRUE(QFile(autostart()).open(QIODevice::WriteOnly));
    prefs.setLaunchAtLogin(true);
    EXPECT_TRUE(prefs.launchAtLogin());
    EXPECT_TRUE(state->status().startsWith("Could not change Launch at login: "))
        << state->status().toStdString();
}

} // namespace
} // namespace vesk
