#pragma once

#include <QString>
#include <memory>

namespace vesk {

class WordDictionary;
class HistoryStore;
class AudioInput;
class LanguageDetector;
class LinuxInsertionBackend;
class TextInserter;
class LocalTranslator;
class MultiLocaleRecognizer;
class SpeechTranscriber;
class WhisperTranscriber;
class PermissionsProbe;
class Prefs;
class QtScheduler;
class Scheduler;
class SettingsStore;
class SpeechBackend;
class TranslationBackend;

// The one object graph of a running Vesk, built in main() once the Qt application object exists
// and handed to the app or to the command-line mode that runs. It owns every long-lived object;
// each receives its collaborators from here in its constructor, and nothing reaches for a global.
// The settings, the scheduler and the stores are made at once (in this order); the platform
// backends that cost something to start (the recogniser's models) on first use, so a
// command-line mode pays only for what it needs.
class AppContext {
  public:
    AppContext();
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    Scheduler& scheduler();
    Prefs& prefs();
    WordDictionary& dictionary();
    HistoryStore& history();

    AudioInput& audioInput();
    SpeechBackend& speechBackend();
    LanguageDetector& languageDetector();
    PermissionsProbe& permissionsProbe();
    // Writing into other applications (needs the GUI application object for the clipboard).
    LinuxInsertionBackend& insertionBackend();
    TextInserter& inserter();
    TranslationBackend& translationBackend();
    LocalTranslator& translator();

    // Recognition: the system recogniser in every configured language, the Whisper model's
    // lifecycle, and the routing of a dictation between them.
    MultiLocaleRecognizer& recognizer();
    WhisperTranscriber& whisper();
    SpeechTranscriber& transcriber();

  private:
    std::unique_ptr<QtScheduler> scheduler_;
    std::unique_ptr<SettingsStore> settingsStore_;
    std::unique_ptr<Prefs> prefs_;
    std::unique_ptr<WordDictionary> dictionary_;
    std::unique_ptr<HistoryStore> history_;
    std::unique_ptr<AudioInput> audioInput_;
    std::unique_ptr<SpeechBackend> speechBackend_;
    std::unique_ptr<LanguageDetector> languageDetector_;
    std::unique_ptr<PermissionsProbe> permissionsProbe_;
    std::unique_ptr<LinuxInsertionBackend> insertionBackend_;
    std::unique_ptr<TextInserter> inserter_;
    std::unique_ptr<TranslationBackend> translationBackend_;
    std::unique_ptr<LocalTranslator> translator_;
    std::unique_ptr<MultiLocaleRecognizer> recognizer_;
    std::unique_ptr<WhisperTranscriber> whisper_;
    std::unique_ptr<SpeechTranscriber> transcriber_;
};

} // namespace vesk
