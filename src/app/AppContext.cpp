#include "app/AppContext.h"

#include "base/AppFiles.h"
#include "dictionary/WordDictionary.h"
#include "history/HistoryStore.h"
#include "insert/TextInserter.h"
#include "platform/QtScheduler.h"
#include "platform/linux/ApertiumBackend.h"
#include "platform/linux/Cld2LanguageDetector.h"
#include "platform/linux/LinuxInsertionBackend.h"
#include "platform/linux/LinuxPermissionsProbe.h"
#include "platform/linux/PocketSphinxBackend.h"
#include "platform/linux/PulseAudioInput.h"
#include "state/Prefs.h"
#include "state/QSettingsStore.h"
#include "stt/LocalTranslator.h"
#include "stt/LocalWhisperEngine.h"
#include "stt/MultiLocaleRecognizer.h"
#include "stt/SpeechTranscriber.h"
#include "stt/WhisperModels.h"
#include "stt/WhisperTranscriber.h"

namespace vesk {

AppContext::AppContext()
    : scheduler_(std::make_unique<QtScheduler>()),
      settingsStore_(std::make_unique<QSettingsStore>()),
      prefs_(std::make_unique<Prefs>(*settingsStore_, WhisperModels::recommendedDefault())),
      dictionary_(std::make_unique<WordDictionary>(WordDictionary::defaultPath())),
      history_(std::make_unique<HistoryStore>(HistoryStore::defaultPath())) {
}

// Members go in the reverse order of their creation: the recogniser's workers stop before the
// stores and the settings they might still read.
AppContext::~AppContext() = default;

Scheduler& AppContext::scheduler() {
    return *scheduler_;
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

LinuxInsertionBackend& AppContext::insertionBackend() {
    if (!insertionBackend_)
        insertionBackend_ = std::make_unique<LinuxInsertionBackend>(*scheduler_);
    return *insertionBackend_;
}

TextInserter& AppContext::inserter() {
    if (!inserter_)
        inserter_ = std::make_unique<TextInserter>(insertionBackend());
    return *inserter_;
}

TranslationBackend& AppContext::translationBackend() {
    if (!translationBackend_)
        translationBackend_ = std::make_unique<ApertiumBackend>();
    return *translationBackend_;
}

LocalTranslator& AppContext::translator() {
    if (!translator_)
        translator_ = std::make_unique<LocalTranslator>(translationBackend());
    return *translator_;
}

MultiLocaleRecognizer& AppContext::recognizer() {
    if (!recognizer_)
        recognizer_ = std::make_unique<MultiLocaleRecognizer>(speechBackend());
    return *recognizer_;
}

WhisperTranscriber& AppContext::whisper() {
    if (!whisper_) {
        Prefs& prefs = *prefs_;
        whisper_ = std::make_unique<WhisperTranscriber>(std::make_shared<LocalWhisperEngine>(),
                                                        *scheduler_, AppFiles::supportDirectory(),
                                                        [&prefs] { return prefs.whisperModel(); });
    }
    return *whisper_;
}

SpeechTranscriber& AppContext::transcriber() {
    if (!transcriber_) {
        transcriber_ = std::make_unique<SpeechTranscriber>(
            recognizer(), *prefs_, *dictionary_, &whisper(),
            SpeechTranscriber::Translation{&translator(), &languageDetector()});
    }
    return *transcriber_;
}

} // namespace vesk
