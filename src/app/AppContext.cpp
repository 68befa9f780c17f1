#include "app/AppContext.h"

#include "app/AppLog.h"
#include "app/DictationController.h"
#include "app/DictationService.h"
#include "app/LoggingDictationWindows.h"
#include "app/Sound.h"
#include "audio/Recorder.h"
#include "dictionary/WordDictionary.h"
#include "history/HistoryStore.h"
#include "hotkey/HotKeyCenter.h"
#include "insert/TextInserter.h"
#include "platform/QtScheduler.h"
#include "platform/linux/CanberraSoundPlayer.h"
#include "platform/linux/Cld2LanguageDetector.h"
#include "platform/linux/KeySourceChooser.h"
#include "platform/linux/LinuxPermissionsProbe.h"
#include "platform/linux/PocketSphinxBackend.h"
#include "platform/linux/PulseAudioInput.h"
#include "platform/linux/UnavailableInsertionBackend.h"
#include "state/AppState.h"
#include "state/Prefs.h"
#include "state/QSettingsStore.h"
#include "stt/MultiLocaleRecognizer.h"
#include "stt/SpeechAvailability.h"
#include "stt/SpeechTranscriber.h"
#include "stt/UnavailableTranslator.h"
#include "stt/WhisperModels.h"

namespace vesk {

AppContext::AppContext()
    : scheduler_(std::make_unique<QtScheduler>()),
      settingsStore_(std::make_unique<QSettingsStore>()),
      prefs_(std::make_unique<Prefs>(*settingsStore_, WhisperModels::recommendedDefault())),
      dictionary_(std::make_unique<WordDictionary>(WordDictionary::defaultPath())),
      history_(std::make_unique<HistoryStore>(HistoryStore::defaultPath())) {
}

// Members go in the reverse order of their creation: the controller first, then the
// recogniser's workers, before the stores and the settings they might still read.
AppContext::~AppContext() = default;

Scheduler& AppContext::scheduler() {
    return *scheduler_;
}

QString AppContext::settingsFile() const {
    return settingsStore_->fileName();
}

Prefs& AppContext::prefs() {
    return *prefs_;
}

WordDictionary& AppContext::dictionary() {
    return *dictionary_;
}

HistoryStore& AppContext::history() {
    return *history_;
}

AudioInput& AppContext::audioInput() {
    if (!audioInput_)
        audioInput_ = std::make_unique<PulseAudioInput>();
    return *audioInput_;
}

SpeechBackend& AppContext::speechBackend() {
    if (!speechBackend_)
        speechBackend_ = std::make_unique<PocketSphinxBackend>();
    return *speechBackend_;
}

LanguageDetector& AppContext::languageDetector() {
    if (!languageDetector_)
        languageDetector_ = std::make_unique<Cld2LanguageDetector>();
    return *languageDetector_;
}

PermissionsProbe& AppContext::permissionsProbe() {
    if (!permissionsProbe_)
        permissionsProbe_ = std::make_unique<LinuxPermissionsProbe>();
    return *permissionsProbe_;
}

SoundPlayer& AppContext::soundPlayer() {
    if (!soundPlayer_)
        soundPlayer_ = std::make_unique<CanberraSoundPlayer>();
    return *soundPlayer_;
}

InsertionBackend& AppContext::insertionBackend() {
    // Placeholder until the Linux insertion backend (accessibility, typing, clipboard) lands:
    // construct that backend here.
    if (!insertionBackend_)
        insertionBackend_ = std::make_unique<UnavailableInsertionBackend>();
    return *insertionBackend_;
}

void AppContext::buildDictation(bool verboseLog) {
    if (controller_)
        return;
    // The state reads the permissions and starts a scan of the installed languages.
    speechAvailability_ = std::make_unique<SpeechAvailability>(speechBackend());
    state_ =
        std::make_unique<AppState>(*prefs_, permissionsProbe(), *speechAvailability_, *scheduler_);
    sound_ = std::make_unique<Sound>(*prefs_, soundPlayer());
    recorder_ = std::make_unique<Recorder>(audioInput(), scheduler_->clock());

    // The models of the languages in use load and warm up on the recogniser's workers now,
    // while nobody waits for them.
    recognizer_ = std::make_unique<MultiLocaleRecognizer>(speechBackend());
    recognizer_->prepare(prefs_->recognizerLocales());
    transcriber_ = std::make_unique<SpeechTranscriber>(*recognizer_, *prefs_, *dictionary_,
                                                       /*whisper=*/nullptr);
    translator_ = std::make_unique<UnavailableTranslator>();
    inserter_ = std::make_unique<TextInserter>(insertionBackend());

    KeySourceChooser::Choice keys = KeySourceChooser::choose(*scheduler_);
    qCInfo(lcApp).noquote()
        << QStringLiteral("Key source: %1 (%2).").arg(keys.source->name(), keys.reason);
    keySource_ = std::move(keys.source);
    hotKeys_ = std::make_unique<HotKeyCenter>(*keySource_, *scheduler_);
    windows_ = std::make_unique<LoggingDictationWindows>(*prefs_);

    controller_ = std::make_unique<DictationController>(DictationController::Collaborators{
        .state = *state_,
        .prefs = *prefs_,
        .dictionary = *dictionary_,
        .history = *history_,
        .recorder = *recorder_,
        .recognition = *transcriber_,
        .translator = *translator_,
        .inserter = *inserter_,
        .hotKeys = *hotKeys_,
        .keys = *keySource_,
        .sound = *sound_,
        .windows = *windows_,
        .scheduler = *scheduler_,
        .cleanupExecutor = {},
        .verboseLog = verboseLog,
    });
    dictationService_ = std::make_unique<DictationService>(*controller_);
}

AppState& AppContext::state() {
    Q_ASSERT(state_);
    return *state_;
}

Recorder& AppContext::recorder() {
    Q_ASSERT(recorder_);
    return *recorder_;
}

KeyEventSource& AppContext::keySource() {
    Q_ASSERT(keySource_);
    return *keySource_;
}

HotKeyCenter& AppContext::hotKeys() {
    Q_ASSERT(hotKeys_);
    return *hotKeys_;
}

DictationWindows& AppContext::windows() {
    Q_ASSERT(windows_);
    return *windows_;
}

DictationController& AppContext::controller() {
    Q_ASSERT(controller_);
    return *controller_;
}

DictationService& AppContext::dictationService() {
    Q_ASSERT(dictationService_);
    return *dictationService_;
}

} // namespace vesk
