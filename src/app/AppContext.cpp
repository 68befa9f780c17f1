/*
 * Builds the application's object graph and owns it. The constructor makes the scheduler, the
 * settings and the two word stores. Backends, the recognisers and the update status come from
 * getters that create them on first use and return the same object afterwards. buildDictation()
 * then creates the rest in dependency order, because most constructors take references to objects
 * made earlier, and it connects their signals. Accessors that assert, and the pane and window
 * builders, rely on it having run. Panes get callbacks into this object for whatever they open or
 * build later.
 */
#include "app/AppContext.h"

#include "app/AppLog.h"
#include "app/AppWindows.h"
#include "app/BindCommand.h"
#include "app/DictationController.h"
#include "app/DictationFeedback.h"
#include "app/DictationLog.h"
#include "app/DictationService.h"
#include "app/HotKeyArming.h"
#include "app/SettingsEffects.h"
#include "app/Sound.h"
#include "app/UpdateSetup.h"
#include "app/WalkthroughBinding.h"
#include "audio/AudioDevices.h"
#include "audio/Recorder.h"
#include "base/AppFiles.h"
#include "base/Executor.h"
#include "dictionary/WordDictionary.h"
#include "history/HistoryStore.h"
#include "hotkey/HotKeyCenter.h"
#include "insert/TextInserter.h"
#include "linux/ApertiumBackend.h"
#include "linux/CanberraSoundPlayer.h"
#include "linux/Cld2LanguageDetector.h"
#include "linux/DebPackageInstaller.h"
#include "linux/GioApplicationLauncher.h"
#include "linux/KeySourceChooser.h"
#include "linux/LinuxDesktopSettings.h"
#include "linux/LinuxInsertionBackend.h"
#include "linux/LinuxPermissionsProbe.h"
#include "linux/PocketSphinxBackend.h"
#include "linux/PulseAudioInput.h"
#include "linux/X11FloatingWindows.h"
#include "platform/NoUpdateStatus.h"
#include "platform/QtScheduler.h"
#include "state/AppState.h"
#include "state/LoginItem.h"
#include "state/PermissionCache.h"
#include "state/PermissionWatch.h"
#include "state/Permissions.h"
#include "state/Prefs.h"
#include "state/QSettingsStore.h"
#include "stt/LocalTranslator.h"
#include "stt/LocalWhisperEngine.h"
#include "stt/MultiLocaleRecognizer.h"
#include "stt/SpeechAvailability.h"
#include "stt/SpeechTranscriber.h"
#include "stt/WhisperModelFolder.h"
#include "stt/WhisperModels.h"
#include "stt/WhisperTranscriber.h"
#include "ui/dictionary/DictionaryPane.h"
#include "ui/field/QtOwnTextField.h"
#include "ui/home/HomePane.h"
#include "ui/hub/HubWindowController.h"
#include "ui/onboarding/OnboardingWindow.h"
#include "ui/settings/MicrophoneSettings.h"
#include "ui/settings/OutputSettings.h"
#include "ui/settings/SettingsPane.h"
#include "ui/update/UpdateWindow.h"
#include "ui/whisper/WhisperCard.h"
#include "update/Updater.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

namespace vesk {

namespace {

// How long a speech model may sit idle before it is unloaded: Whisper's five minutes, or the
// milliseconds in VESK_SPEECH_IDLE_UNLOAD_MS, which lets a benchmark see the unload without
// waiting for it.
Duration speechIdleUnloadDelay() {
    // qgetenv gives an empty array both for an unset variable and for one set to nothing, so
    // either takes the default without a warning.
    const QByteArray text = qgetenv("VESK_SPEECH_IDLE_UNLOAD_MS");
    if (text.isEmpty())
        return WhisperTranscriber::kIdleUnloadDelay;
    bool ok = false;
    const qlonglong ms = text.toLongLong(&ok);
    // The whole text must be a number: "1500" gives a delay of 1500 ms, while "5s", "0", "-20" and
    // a number too large for 64 bits fall through to the warning.
    if (ok && ms > 0)
        return Duration(ms);
    // A bad value is only reported; start-up goes on with the same delay as when the variable is
    // unset.
    qCWarning(lcApp) << "VESK_SPEECH_IDLE_UNLOAD_MS is not a positive number of milliseconds:"
                     << text << "- the models are unloaded after five idle minutes";
    return WhisperTranscriber::kIdleUnloadDelay;
}

} // namespace

// Only these five exist once construction ends. Prefs keeps working on *settingsStore_, so the
// store has to be initialised before it; C++ follows the declaration order in the class, not the
// order of this list, and moving the members there would change which comes first.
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

// The pattern of the lazy getters: the first call creates the object and later calls return that
// same one, so the recorder and the microphone settings share one input. The test and the creation
// take no lock, so first calls must not race on two threads.
AudioInput& AppContext::audioInput() {
    if (!audioInput_)
        audioInput_ = std::make_unique<PulseAudioInput>();
    return *audioInput_;
}

SpeechBackend& AppContext::speechBackend() {
    if (!speechBackend_) {
        PocketSphinxBackend::Options options;
        // The scheduler is lent as a plain pointer and stays owned by this object, so it has to
        // outlive the backend.
        options.scheduler = scheduler_.get();
        // Read once, when the backend is made; changing the environment variable afterwards has no
        // effect on it.
        options.idleUnloadDelay = speechIdleUnloadDelay();
        speechBackend_ = std::make_unique<PocketSphinxBackend>(std::move(options));
    }
    return *speechBackend_;
}

LanguageDetector& AppContext::languageDetector() {
    if (!languageDetector_)
        languageDetector_ = std::make_unique<Cld2LanguageDetector>();
    return *languageDetector_;
}

PermissionsProbe& AppContext::permissionsProbe() {
    // The probe calls back for the hotkey permission, and either answer is enough: a key source
    // that is listening, or keys bound by the desktop itself. It reads the atomic flag and not
    // hotKeys_, which is still null when buildDictation() makes the first permission reader.
    if (!permissionsProbe_)
        permissionsProbe_ = std::make_unique<LinuxPermissionsProbe>([this] {
            return hotKeysListening_.load() || WalkthroughBinding::keysBoundByDesktop();
        });
    return *permissionsProbe_;
}

SoundPlayer& AppContext::soundPlayer() {
    if (!soundPlayer_)
        soundPlayer_ = std::make_unique<CanberraSoundPlayer>();
    return *soundPlayer_;
}

LinuxInsertionBackend& AppContext::insertionBackend() {
    if (!insertionBackend_)
        insertionBackend_ = std::make_unique<LinuxInsertionBackend>(*scheduler_);
    return *insertionBackend_;
}

TextInserter& AppContext::inserter() {
    if (!inserter_) {
        // The inserter receives a raw pointer to this field, so the field is made first and kept
        // as a member. The one test on inserter_ covers both, as they are created together.
        ownTextField_ = std::make_unique<QtOwnTextField>();
        inserter_ = std::make_unique<TextInserter>(insertionBackend(), ownTextField_.get());
    }
    return *inserter_;
}

TranslationBackend& AppContext::translationBackend() {
    if (!translationBackend_)
        translationBackend_ = std::make_unique<ApertiumBackend>();
    return *translationBackend_;
}

LocalTranslator& AppContext::translator() {
    // Asking for the translator also creates its backend, on which it holds a reference.
    if (!translator_)
        translator_ = std::make_unique<LocalTranslator>(translationBackend());
    return *translator_;
}

MultiLocaleRecognizer& AppContext::recognizer() {
    // Built on the same backend that SpeechAvailability gets in buildDictation(), so the scan of
    // languages and the recognition work with one set of options.
    if (!recognizer_)
        recognizer_ = std::make_unique<MultiLocaleRecognizer>(speechBackend());
    return *recognizer_;
}

WhisperTranscriber& AppContext::whisper() {
    if (!whisper_) {
        // The transcriber gets a function in place of a fixed name: each call returns the model
        // set in the preferences at that moment, so a new choice needs no new transcriber. The
        // lambda refers to the Prefs object, which must live as long as the transcriber.
        Prefs& prefs = *prefs_;
        whisper_ = std::make_unique<WhisperTranscriber>(std::make_shared<LocalWhisperEngine>(),
                                                        *scheduler_, AppFiles::supportDirectory(),
                                                        [&prefs] { return prefs.whisperModel(); });
    }
    return *whisper_;
}

// Makes a separate transcriber tied to one model, whatever the preferences say. The caller owns
// it, each call makes another, and it borrows the scheduler, so it must be gone before this object
// is.
std::unique_ptr<WhisperTranscriber> AppContext::whisperForModel(const QString& model) {
    const QString supportDirectory = AppFiles::supportDirectory();
    // An empty path means there is no folder for this model; the caller gets null and has to check
    // for it.
    if (WhisperModelFolder::path(supportDirectory, model).isEmpty())
        return nullptr;
    // The name is captured by value because the parameter is a reference that may be gone by the
    // time the function is called.
    return std::make_unique<WhisperTranscriber>(std::make_shared<LocalWhisperEngine>(), *scheduler_,
                                                supportDirectory, [model] { return model; });
}

// The first call pulls in the whole recognition chain: the recogniser with its speech backend,
// Whisper, the translator with its backend, and the language detector.
SpeechTranscriber& AppContext::transcriber() {
    if (!transcriber_) {
        transcriber_ = std::make_unique<SpeechTranscriber>(
            recognizer(), *prefs_, *dictionary_, &whisper(),
            SpeechTranscriber::Translation{&translator(), &languageDetector()});
    }
    return *transcriber_;
}

// Runs once: a set controller_ marks the work as done and a second call returns at once. The order
// of the steps matters, since many of them dereference members set just above, and getters such as
// hubOpener() assert that their object is there.
void AppContext::buildDictation(bool verboseLog) {
    if (controller_)
        return;
    // The dictionary follows edits made to its file while Vesk runs.
    dictionary_->watchFile();
    // The state reads the permissions and starts a scan of the installed languages.
    speechAvailability_ = std::make_unique<SpeechAvailability>(speechBackend());
    // A key press reads the permissions; the desktop's services are asked in the background.
    permissionCache_ = std::make_unique<PermissionCache>(permissionsProbe());
    // The state holds on to the cache and the availability, so both are made before it.
    state_ =
        std::make_unique<AppState>(*prefs_, *permissionCache_, *speechAvailability_, *scheduler_);
    // The cache can learn of a change after the state has read it; this signal makes the state
    // read again. Qt drops the connection when either end is destroyed.
    QObject::connect(permissionCache_.get(), &PermissionCache::changed, state_.get(),
                     &AppState::refreshPermissions);
    permissions_ = std::make_unique<Permissions>(*state_, desktopSettings(), *scheduler_);
    permissionWatch_ = std::make_unique<PermissionWatch>(*permissions_);
    // makeHomePane() dereferences the launcher, so it has to exist before the Hub can build its
    // panes. Those panes also take hotKeys_.get(), which is null until the key source is set up
    // further down, so the Hub must not be shown before then.
    applicationLauncher_ = std::make_unique<GioApplicationLauncher>();
    // The Hub's panes are built with its window, on its first showing.
    hub_ = std::make_unique<HubWindowController>(
        *state_, *prefs_, *permissionWatch_,
        [this](HubSection section) -> QWidget* { return makeHubPane(section); });
    // Comes before the settings effects, which take a reference to it.
    loginItem_ = std::make_unique<LoginItem>(*state_, LoginItem::defaultAutostartFolder(),
                                             QCoreApplication::applicationFilePath());
    // What a changed setting sets off, whichever window (or program) changed it.
    settingsEffects_ = std::make_unique<SettingsEffects>(SettingsEffects::Collaborators{
        .prefs = *prefs_, .state = *state_, .whisper = whisper(), .loginItem = *loginItem_});
    // The tray item comes right after the state, before the dictation's own objects; the
    // controller it reaches through the menu exists by the time the menu can be used.
    windows_ = std::make_unique<AppWindows>(AppWindows::Collaborators{
        .state = *state_,
        .prefs = *prefs_,
        .hub = hubOpener(),
        .updates = updateStatus(),
        .desktop = desktopSettings(),
        .floating = floatingWindows(),
        .pasteLastTranscript = [this] { controller_->insertLastTranscript(); },
        .quit = [] { QCoreApplication::quit(); },
    });
    // The call to updateStatus() for the collaborators above has already settled whether there is
    // an updater. With updates off updater_ stays null and the start below is skipped.
    windows_->installStatusItem();
    // The updater follows the tray item, whose badge it sets.
    if (updater_)
        updater_->start();
    sound_ = std::make_unique<Sound>(*prefs_, soundPlayer());
    recorder_ = std::make_unique<Recorder>(audioInput(), scheduler_->clock());

    // The models of the languages in use load and warm up on the recogniser's workers now,
    // while nobody waits for them.
    recognizer().prepare(prefs_->recognizerLocales());
    // Both are created here if nothing has asked for them yet, so the controller receives finished
    // objects and the first dictation does not have to wait for their construction.
    SpeechTranscriber& recognition = transcriber();
    TextInserter& textInserter = inserter();

    // The choice carries the source, the reason for it and whether the session is Wayland. The
    // source is moved out after the log line has used its name; the Wayland flag is still read
    // near the end of this method.
    KeySourceChooser::Choice keys = KeySourceChooser::choose(*scheduler_);
    qCInfo(lcApp).noquote()
        << QStringLiteral("Key source: %1 (%2).").arg(keys.source->name(), keys.reason);
    keySource_ = std::move(keys.source);
    hotKeys_ = std::make_unique<HotKeyCenter>(*keySource_, *scheduler_);
    // A desktop that binds the keys through its portal answers after the source started: the
    // permissions are read again whenever that changes.
    QObject::connect(hotKeys_.get(), &HotKeyCenter::listeningChanged, state_.get(), [this] {
        // exchange() stores the new value and returns the old one, so only a real change refreshes
        // the permissions: false to true does, true to true does not. The flag is stored first
        // because the probe's callback reads it.
        const bool listening = hotKeys_->listening();
        if (hotKeysListening_.exchange(listening) != listening)
            state_->refreshPermissions();
    });

    // From here on the tray's paste action, which dereferences controller_, has something to call.
    controller_ = std::make_unique<DictationController>(DictationController::Collaborators{
        .state = *state_,
        .prefs = *prefs_,
        .recorder = *recorder_,
        .recognition = recognition,
        .inserter = textInserter,
        .history = *history_,
        .scheduler = *scheduler_,
    });
    // Around the controller: the sounds and the bar follow the phases, the log follows each
    // dictation, a missing permission brings the Hub forward, and the hotkeys drive it.
    feedback_ = std::make_unique<DictationFeedback>(*state_, *sound_, *windows_);
    dictationLog_ = std::make_unique<DictationLog>(*state_, verboseLog);
    QObject::connect(controller_.get(), &DictationController::dictationStarted, dictationLog_.get(),
                     &DictationLog::started);
    QObject::connect(controller_.get(), &DictationController::dictationEnded, dictationLog_.get(),
                     &DictationLog::ended);
    // The lambda copies the pointer, and connecting without a receiver object makes it run
    // directly in the thread that emits the signal.
    AppWindows* windows = windows_.get();
    // The windows outlive the controller (made before it, destroyed after it).
    QObject::connect(controller_.get(), &DictationController::permissionMissing,
                     [windows] { windows->showHubOnHome(); });
    hotKeyArming_ =
        std::make_unique<HotKeyArming>(*hotKeys_, *controller_, *state_, *prefs_, *scheduler_);
    // Where the desktop must bind the key, the status line says how when no key source works.
    if (keys.wayland)
        hotKeyArming_->suggestBinding(BindCommand::suggestedDesktop());
    // Last, because it takes the finished controller and the Hub.
    dictationService_ = std::make_unique<DictationService>(*controller_, *hub_);
}

// The Hub's callback for a pane. The switch has no default, so a compiler can warn when a new
// section is added without a case; the null at the end is for a value outside the enumeration.
QWidget* AppContext::makeHubPane(HubSection section) {
    switch (section) {
    case HubSection::home:
        return makeHomePane();
    case HubSection::dictionary:
        return makeDictionaryPane();
    case HubSection::settings:
        return makeSettingsPane();
    }
    return nullptr;
}

// The pane is created without a parent, so the caller has to take ownership of it. Its callback
// captures this object, which must outlive the pane.
QWidget* AppContext::makeHomePane() {
    auto* home =
        new HomePane(HomePane::Collaborators{.state = *state_,
                                             .prefs = *prefs_,
                                             .history = *history_,
                                             .permissions = *permissions_,
                                             .launcher = *applicationLauncher_,
                                             .clashCheck = {},
                                             .showWalkthrough = [this] { onboarding().present(); },
                                             .keys = hotKeys_.get()});
    // The compact form of the card, handed over without a parent; the settings pane builds the
    // full form with a parent of its own.
    home->setWhisperCard(makeWhisperCard(true, nullptr));
    return home;
}

QWidget* AppContext::makeDictionaryPane() {
    return new DictionaryPane(*dictionary_);
}

// Sections that need more of the application than the pane knows are passed as functions taking
// the parent, so the pane decides when they are built and who owns them.
QWidget* AppContext::makeSettingsPane() {
    return new SettingsPane(SettingsPane::Collaborators{
        .prefs = *prefs_,
        .state = *state_,
        .languages = *speechAvailability_,
        .whisper = whisper(),
        .updates = updateStatus(),
        .wordsFolder = AppFiles::supportDirectory(),
        .speechModelsFolder = PocketSphinxBackend::defaultUserModelFolder(),
        .openFolder =
            [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); },
        .showWalkthrough = [this] { onboarding().present(); },
        .systemLocale = Prefs::systemLocaleIdentifier(),
        .translateSection = [this](QWidget* parent) { return makeTranslateSettings(parent); },
        .whisperCard = [this](QWidget* parent) { return makeWhisperCard(false, parent); },
        .microphone = [this](QWidget* parent) { return makeMicrophoneSettings(parent); },
        .keys = hotKeys_.get(),
    });
}

QWidget* AppContext::makeMicrophoneSettings(QWidget* parent) {
    return new MicrophoneSettings(
        MicrophoneSettings::Collaborators{*prefs_, *state_, audioInput(), *scheduler_}, parent);
}

// Each call makes a new card, but all of them work on the one shared transcriber and the same
// preferences.
QWidget* AppContext::makeWhisperCard(bool compact, QWidget* parent) {
    return new WhisperCard(*prefs_, whisper(), compact, parent);
}

QWidget* AppContext::makeTranslateSettings(QWidget* parent) {
    return new OutputSettings(*prefs_, translator(), threadPoolExecutor(), parent);
}

// Valid only after buildDictation(), like the other accessors that assert. Q_ASSERT is compiled
// out when QT_NO_DEBUG is defined, so there the calling order alone guards the dereference.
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

// The same object as appWindows(), seen through the narrower interface.
DictationWindows& AppContext::windows() {
    Q_ASSERT(windows_);
    return *windows_;
}

AppWindows& AppContext::appWindows() {
    Q_ASSERT(windows_);
    return *windows_;
}

LoginItem& AppContext::loginItem() {
    Q_ASSERT(loginItem_);
    return *loginItem_;
}

DesktopSettings& AppContext::desktopSettings() {
    if (!desktopSettings_)
        desktopSettings_ = std::make_unique<LinuxDesktopSettings>();
    return *desktopSettings_;
}

FloatingWindows& AppContext::floatingWindows() {
    if (!floatingWindows_)
        floatingWindows_ = std::make_unique<X11FloatingWindows>();
    return *floatingWindows_;
}

SettingsStore& AppContext::settingsStore() {
    return *settingsStore_;
}

PackageInstaller& AppContext::packageInstaller() {
    if (!packageInstaller_)
        packageInstaller_ = std::make_unique<DebPackageInstaller>();
    return *packageInstaller_;
}

UpdateStatus& AppContext::updateStatus() {
    if (updateStatus_)
        return *updateStatus_;
    auto source = UpdateSetup::source();
    if (!source) {
        qCWarning(lcApp).noquote()
            << "updates are off:" << QString::fromStdString(source.error().message);
        updateStatus_ = std::make_unique<NoUpdateStatus>(QStringLiteral(VESK_VERSION));
        return *updateStatus_;
    }
    // The updater keeps a reference to this window as its presenter, so the window is made first.
    updateWindow_ = std::make_unique<UpdateWindow>();
    auto updater = std::make_unique<update::Updater>(
        update::Updater::Collaborators{
            .store = *settingsStore_,
            .scheduler = *scheduler_,
            .executor = threadPoolExecutor(),
            .installer = packageInstaller(),
            .presenter = *updateWindow_,
        },
        source.value(), QVersionNumber::fromString(QStringLiteral(VESK_VERSION)),
        UpdateSetup::packageFolder());
    // Taken before the move empties the local pointer. updateStatus_ owns the object; updater_
    // only keeps its concrete type, which buildDictation() needs to start it.
    updater_ = updater.get();
    updateStatus_ = std::move(updater);
    return *updateStatus_;
}

DictationController& AppContext::controller() {
    Q_ASSERT(controller_);
    return *controller_;
}

HotKeyArming& AppContext::hotKeyArming() {
    Q_ASSERT(hotKeyArming_);
    return *hotKeyArming_;
}

DictationService& AppContext::dictationService() {
    Q_ASSERT(dictationService_);
    return *dictationService_;
}

Permissions& AppContext::permissions() {
    Q_ASSERT(permissions_);
    return *permissions_;
}

HubWindowController& AppContext::hub() {
    Q_ASSERT(hub_);
    return *hub_;
}

// Goes through hub(), so its assert holds here too.
HubOpener& AppContext::hubOpener() {
    return hub();
}

OnboardingWindow& AppContext::onboarding() {
    // Stands for buildDictation() having finished: hotKeyArming_, dereferenced below, is made a
    // few steps after the controller.
    Q_ASSERT(controller_);
    if (!onboarding_) {
        HotKeyArming& arming = *hotKeyArming_;
        // Made on the first request and then reused. The key binding is worked out once, here,
        // while the microphone's name is a function and is looked up at each call.
        onboarding_ = std::make_unique<OnboardingWindow>(OnboardingWindow::Collaborators{
            .state = *state_,
            .prefs = *prefs_,
            .permissions = *permissions_,
            .watch = *permissionWatch_,
            .hub = *hub_,
            .armHotKeys = [&arming] { arming.armWithRetry(); },
            .keyBinding = WalkthroughBinding::forThisDesktop(*prefs_),
            .microphoneName =
                [this] {
                    // Uses the input device set in the preferences at that moment, so a change
                    // made while the window exists is seen at the next call.
                    return AudioDevices::recordingInputName(audioInput(), prefs_->inputDeviceUID());
                },
        });
    }
    return *onboarding_;
}

} // namespace vesk
