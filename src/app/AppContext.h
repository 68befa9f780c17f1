#pragma once

#include "ui/hub/HubSection.h"

#include <QString>
#include <atomic>
#include <memory>

class QWidget;

namespace vesk {

class AppState;
class ApplicationLauncher;
class AppWindows;
class AudioInput;
class DictationController;
class DictationFeedback;
class DictationLog;
class HotKeyArming;
class PermissionCache;
class DictationService;
class DesktopSettings;
class DictationWindows;
class FloatingWindows;
class HubOpener;
class HubWindowController;
class HistoryStore;
class HotKeyCenter;
class LinuxInsertionBackend;
class LocalTranslator;
class LoginItem;
class KeyEventSource;
class LanguageDetector;
class MultiLocaleRecognizer;
class OnboardingWindow;
class PermissionWatch;
class Permissions;
class PermissionsProbe;
class Prefs;
class QtOwnTextField;
class QtScheduler;
class Recorder;
class Scheduler;
class SettingsEffects;
class QSettingsStore;
class Sound;
class SoundPlayer;
class SpeechAvailability;
class SpeechBackend;
class SpeechTranscriber;
class TextInserter;
class TranslationBackend;
class UpdateStatus;
class UpdateWindow;
class PackageInstaller;
class SettingsStore;
namespace update {
class Updater;
}
class WhisperTranscriber;
class WordDictionary;

// The one object graph of a running Vesk, built in main() once the Qt application object exists
// and handed to the app or to the command-line mode that runs. It owns every long-lived object;
// each receives its collaborators from here in its constructor, and nothing reaches for a global.
// The settings, the scheduler and the stores are made at once (in this order); the platform
// backends that cost something to start (the recogniser's models) on first use, so a
// command-line mode pays only for what it needs. The running app adds the dictation's objects
// with buildDictation().
class AppContext {
  public:
    AppContext();
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    Scheduler& scheduler();
    Prefs& prefs();
    // Where the settings are stored (~/.config/Vesk/Vesk.conf).
    QString settingsFile() const;
    WordDictionary& dictionary();
    HistoryStore& history();

    AudioInput& audioInput();
    SpeechBackend& speechBackend();
    LanguageDetector& languageDetector();
    PermissionsProbe& permissionsProbe();
    SoundPlayer& soundPlayer();
    // Writing into other applications (needs the GUI application object for the clipboard), and
    // into Vesk's own text fields.
    LinuxInsertionBackend& insertionBackend();
    TextInserter& inserter();
    // On-device translation.
    TranslationBackend& translationBackend();
    LocalTranslator& translator();

    // Recognition: the system recogniser in every configured language, the Whisper model's
    // lifecycle, and the routing of a dictation between them.
    MultiLocaleRecognizer& recognizer();
    WhisperTranscriber& whisper();
    // A transcriber of one named model, apart from the one dictations use; nullptr for a name
    // that is not a model name.
    std::unique_ptr<WhisperTranscriber> whisperForModel(const QString& model);
    SpeechTranscriber& transcriber();

    // The desktop's settings (and the reduce-motion wish), the floating windows' hints, the
    // updater (its checks start with the dictation) and the installer it hands packages to.
    DesktopSettings& desktopSettings();
    FloatingWindows& floatingWindows();
    UpdateStatus& updateStatus();
    PackageInstaller& packageInstaller();
    // The settings file's key-value store, for what is kept beside the preferences.
    SettingsStore& settingsStore();

    // Builds what a dictation needs, in the order it is needed: the application state (which
    // reads the permissions and scans the languages), the login item, the windows (the tray
    // item is installed at once; the floating bar is made when first shown), the sounds, the
    // recorder, the recogniser (its models loaded and warmed on its workers at once), the inserter,
    // the key source and the hotkey center, then the controller that joins them and its D-Bus
    // service. The hotkeys are not armed here: the app decides that. `verboseLog`: the dictation
    // log shows the text.
    void buildDictation(bool verboseLog);

    // The dictation's objects; buildDictation() must have run.
    AppState& state();
    Recorder& recorder();
    KeyEventSource& keySource();
    HotKeyCenter& hotKeys();
    DictationWindows& windows();
    AppWindows& appWindows();
    LoginItem& loginItem();
    DictationController& controller();
    // Arms the hotkeys and hands their gestures to the controller.
    HotKeyArming& hotKeyArming();
    DictationService& dictationService();
    // Where the grants are asked for and fixed, and the watcher the open windows share.
    Permissions& permissions();
    // The Hub window's owner (the window itself is built when first shown).
    HubWindowController& hub();
    HubOpener& hubOpener();
    // The first-run walkthrough, built on first use.
    OnboardingWindow& onboarding();

  private:
    // The Hub's panes, built with its window on its first showing; null: a placeholder.
    QWidget* makeHubPane(HubSection section);
    QWidget* makeHomePane();
    QWidget* makeDictionaryPane();
    QWidget* makeSettingsPane();
    // The Settings pane's Microphone section: the input picker and its live level.
    QWidget* makeMicrophoneSettings(QWidget* parent);
    // The card that offers the Whisper engine (compact: for the Home pane's language banner)
    // and the Translate section's content; each fits a pane's std::function<QWidget*(QWidget*)>.
    QWidget* makeWhisperCard(bool compact, QWidget* parent);
    QWidget* makeTranslateSettings(QWidget* parent);

    std::unique_ptr<QtScheduler> scheduler_;
    std::unique_ptr<QSettingsStore> settingsStore_;
    std::unique_ptr<Prefs> prefs_;
    std::unique_ptr<WordDictionary> dictionary_;
    std::unique_ptr<HistoryStore> history_;
    std::unique_ptr<AudioInput> audioInput_;
    std::unique_ptr<SpeechBackend> speechBackend_;
    std::unique_ptr<LanguageDetector> languageDetector_;
    std::unique_ptr<PermissionsProbe> permissionsProbe_;
    // The hotkeys' source listens (HotKeyCenter::listening()), for the permission probe, which
    // reads it off the main thread.
    std::atomic<bool> hotKeysListening_{false};
    std::unique_ptr<SoundPlayer> soundPlayer_;
    std::unique_ptr<LinuxInsertionBackend> insertionBackend_;
    // Vesk's own windows' text fields, which the inserter writes into through Qt.
    std::unique_ptr<QtOwnTextField> ownTextField_;
    std::unique_ptr<TextInserter> inserter_;
    std::unique_ptr<TranslationBackend> translationBackend_;
    std::unique_ptr<LocalTranslator> translator_;
    std::unique_ptr<MultiLocaleRecognizer> recognizer_;
    std::unique_ptr<WhisperTranscriber> whisper_;
    std::unique_ptr<SpeechTranscriber> transcriber_;
    std::unique_ptr<DesktopSettings> desktopSettings_;
    std::unique_ptr<FloatingWindows> floatingWindows_;
    std::unique_ptr<PackageInstaller> packageInstaller_;
    // The window answering the user's update checks, and the updater that uses it.
    std::unique_ptr<UpdateWindow> updateWindow_;
    std::unique_ptr<UpdateStatus> updateStatus_;
    update::Updater* updater_ = nullptr;

    // The dictation, in creation order; destroyed in reverse, so the controller (which deletes
    // its recordings) goes before everything it uses.
    std::unique_ptr<SpeechAvailability> speechAvailability_;
    std::unique_ptr<PermissionCache> permissionCache_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<Permissions> permissions_;
    std::unique_ptr<PermissionWatch> permissionWatch_;
    std::unique_ptr<ApplicationLauncher> applicationLauncher_;
    std::unique_ptr<HubWindowController> hub_;
    std::unique_ptr<LoginItem> loginItem_;
    std::unique_ptr<SettingsEffects> settingsEffects_;
    std::unique_ptr<AppWindows> windows_;
    std::unique_ptr<Sound> sound_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<KeyEventSource> keySource_;
    std::unique_ptr<HotKeyCenter> hotKeys_;
    std::unique_ptr<DictationController> controller_;
    std::unique_ptr<DictationFeedback> feedback_;
    std::unique_ptr<DictationLog> dictationLog_;
    std::unique_ptr<HotKeyArming> hotKeyArming_;
    std::unique_ptr<DictationService> dictationService_;
    std::unique_ptr<OnboardingWindow> onboarding_;
};

} // namespace vesk
