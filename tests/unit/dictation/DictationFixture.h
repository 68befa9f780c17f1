#pragma once

#include "app/DictationController.h"
#include "app/DictationFeedback.h"
#include "app/HotKeyArming.h"
#include "app/Sound.h"
#include "audio/Recorder.h"
#include "audio/RecordingFolder.h"
#include "dictionary/WordDictionary.h"
#include "fakes/FakeAudioInput.h"
#include "fakes/FakeDictationRecognition.h"
#include "fakes/FakeDictationWindows.h"
#include "fakes/FakeInsertionBackend.h"
#include "fakes/FakeKeySource.h"
#include "fakes/FakeLanguageAvailability.h"
#include "fakes/FakePermissionsProbe.h"
#include "fakes/FakeSoundPlayer.h"
#include "fakes/ManualClock.h"
#include "fakes/MemorySettingsStore.h"
#include "history/HistoryStore.h"
#include "hotkey/HotKeyCenter.h"
#include "insert/TextInserter.h"
#include "state/AppState.h"
#include "state/Prefs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vesk {

// The real controller, recorder, hotkey center, inserter, history and state, joined as the app
// joins them (the hotkeys armed, the sounds and the bar following the phases), over fakes of
// the keyboard, the audio server, speech to text, the insertion ways, the sounds and the
// windows, all on a manual clock. Write mode defaults: the user speaks es and writes en.
class DictationFixture : public ::testing::Test {
  protected:
    DictationFixture() {
        audio.devices = {{AudioSource{"mic", "Microphone", true}, AudioFormat{16000, 1}}};
        prefs.setHandsFreeKey(HotKeyChoice::rightControl);
        QObject::connect(&controller, &DictationController::permissionMissing,
                         [this] { windows.showHubOnHome(); });
        arming.armWithRetry();
    }

    ~DictationFixture() override { settle(); }

    // Moves the clock to `ms` after the test's start, running whatever falls due.
    void at(int ms) { clock.advance(Duration(ms) - clock.now()); }
    // One buffer of sound reaches the recorder (nothing when it is not recording).
    bool speak() { return audio.deliver(std::vector<std::int16_t>(2048, 1200)); }
    // Lets queued main-thread work run (levels, results handed back from workers).
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // A dictation through the control interface, recorded and handed to recognition.
    void dictate(bool write = false) {
        const int start = static_cast<int>(clock.now().count());
        controller.beginHold(write);
        speak();
        at(start + 500);
        controller.endHold();
        at(start + 500 + static_cast<int>(DictationController::kTailCapture.count()));
    }
    // Vesk stops, as when it quits: the hotkeys first, then the dictation.
    void stop() {
        arming.shutdown();
        controller.shutdown();
    }
    // The recordings still in the private folder.
    static QStringList recordings() {
        return QDir(RecordingFolder::ensure()).entryList({"vesk-*.wav"}, QDir::Files);
    }

    QTemporaryDir dir;
    ManualClock clock;
    MemorySettingsStore store;
    Prefs prefs{store, kRecommendedModel};
    FakePermissionsProbe probe;
    FakeLanguageAvailability languages;
    AppState state{prefs, probe, languages, clock};
    WordDictionary dictionary{dir.filePath("dictionary.json")};
    HistoryStore history{dir.filePath("history.json")};
    FakeAudioInput audio;
    Recorder recorder{audio, clock};
    FakeDictationRecognition recognition;
    FakeInsertionBackend insertion;
    TextInserter inserter{insertion};
    FakeKeySource keys;
    HotKeyCenter hotKeys{keys, clock};
    FakeSoundPlayer player;
    Sound sound{prefs, player};
    FakeDictationWindows windows;
    DictationController controller{{
        .state = state,
        .prefs = prefs,
        .recorder = recorder,
        .recognition = recognition,
        .inserter = inserter,
        .history = history,
        .scheduler = clock,
    }};
    DictationFeedback feedback{state, sound, windows};
    HotKeyArming arming{hotKeys, controller, state, prefs, clock};
};

} // namespace vesk
