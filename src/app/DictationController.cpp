#include "app/DictationController.h"

#include "app/AppLog.h"
#include "app/DictationWindows.h"
#include "app/Sound.h"
#include "audio/Recorder.h"
#include "base/MainThread.h"
#include "cleanup/TextCleaner.h"
#include "base/Graphemes.h"
#include "dictionary/WordDictionary.h"
#include "history/HistoryStore.h"
#include "hotkey/HotKeyCenter.h"
#include "hotkey/KeyCodes.h"
#include "insert/TextInserter.h"
#include "platform/KeyEventSource.h"
#include "state/AppState.h"
#include "state/Prefs.h"
#include "stt/TextTranslator.h"

#include <QFile>
#include <QPointer>

namespace vesk {

namespace {

bool usesWhisper(const Prefs& prefs) {
    return prefs.engine() == QLatin1String("whisper");
}

// The cleanup rules of the language a write-mode text is written in.
CleanLanguage cleanLanguageFor(const QString& target) {
    if (target == QLatin1String("en"))
        return CleanLanguage::english;
    if (target == QLatin1String("es"))
        return CleanLanguage::spanish;
    return CleanLanguage::other;
}

} // namespace

DictationController::DictationController(Collaborators c, QObject* parent)
    : QObject(parent), state_(c.state), prefs_(c.prefs), dictionary_(c.dictionary),
      history_(c.history), recorder_(c.recorder), recognition_(c.recognition),
      translator_(c.translator), inserter_(c.inserter), hotKeys_(c.hotKeys), keys_(c.keys),
      sound_(c.sound), windows_(c.windows), scheduler_(c.scheduler),
      cleanupExecutor_(c.cleanupExecutor ? std::move(c.cleanupExecutor) : threadPoolExecutor()),
      log_(c.state, c.scheduler.clock(), c.verboseLog) {
    QPointer<DictationController> self(this);
    recorder_.onLevel = [self](float level) {
        if (self)
            self->state_.setLevel(level);
    };
    followHotKeyPrefs();
    connect(&prefs_, &Prefs::hotKeyChanged, this, &DictationController::followHotKeyPrefs);
    connect(&prefs_, &Prefs::handsFreeKeyChanged, this, &DictationController::followHotKeyPrefs);
}

DictationController::~DictationController() {
    shutdown();
    recorder_.onLevel = nullptr;
}

// A changed key starts from a clean slate: no key counts as down, no tap is remembered.
void DictationController::followHotKeyPrefs() {
    hotKeys_.setHoldKey(prefs_.hotKey());
    hotKeys_.setHandsFreeKey(prefs_.handsFreeKey());
    hotKeys_.setHoldDown(false);
    hotKeys_.setHandsFreeDown(false);
    hotKeys_.resetRhythm();
}

bool DictationController::startListeningForHotKeys() {
    followHotKeyPrefs();
    QPointer<DictationController> self(this);
    hotKeys_.onPress = [self](HotKeyRole role, HotKeyRhythm rhythm) {
        if (self)
            self->handlePress(role, rhythm);
    };
    hotKeys_.onRelease = [self](HotKeyRole role) {
        if (self)
            self->handleRelease(role);
    };
    return hotKeys_.start();
}

QString DictationController::readyStatus() const {
    return tr("Ready. Hold %1.").arg(prefs_.hotKey().shortTitle());
}

void DictationController::armWithRetry() {
    if (shutDown_)
        return;
    if (startListeningForHotKeys()) {
        scheduler_.cancel(std::exchange(armRetry_, Scheduler::kNoTask));
        reportedArmProblem_ = false;
        state_.setPhase(Phase::idle, readyStatus());
        qCInfo(lcApp).noquote() << QStringLiteral("Armed: hold %1 to dictate (key source %2).")
                                       .arg(prefs_.hotKey().shortTitle(), keys_.name());
        return;
    }
    state_.setStatus(AppState::grantAccessibilityMessage());
    if (!reportedArmProblem_) {
        reportedArmProblem_ = true;
        qCInfo(lcApp).noquote()
            << QStringLiteral("Cannot watch the keyboard yet (%1): %2. Trying again every %3 s.")
                   .arg(keys_.name(), keys_.problem())
                   .arg(static_cast<double>(kArmRetryInterval.count()) / 1000);
    }
    if (armRetry_ != Scheduler::kNoTask)
        return;
    armRetry_ = scheduler_.schedule(
        kArmRetryInterval, [this] { tryArmAgain(); }, this);
}

void DictationController::tryArmAgain() {
    armRetry_ = Scheduler::kNoTask;
    state_.refreshPermissions();
    if (!startListeningForHotKeys()) {
        armRetry_ = scheduler_.schedule(
            kArmRetryInterval, [this] { tryArmAgain(); }, this);
        return;
    }
    reportedArmProblem_ = false;
    state_.setPhase(Phase::idle, readyStatus());
    qCInfo(lcApp).noquote() << QStringLiteral("Armed: hold %1 to dictate (key source %2).")
                                   .arg(prefs_.hotKey().shortTitle(), keys_.name());
}

void DictationController::beginHold(bool write) {
    handlePress(HotKeyRole::hold, write ? HotKeyRhythm::doubleHold : HotKeyRhythm::hold,
                Trigger::control);
}

void DictationController::endHold() {
    handleRelease(HotKeyRole::hold);
}

void DictationController::toggleHandsFree() {
    handlePress(HotKeyRole::handsFree, HotKeyRhythm::hold, Trigger::control);
}

void DictationController::cancel() {
    if (state_.phase() == Phase::recording)
        discard();
}

void DictationController::handlePress(HotKeyRole role, HotKeyRhythm rhythm, Trigger trigger) {
    if (shutDown_)
        return;
    const Phase phase = state_.phase();
    if (role == HotKeyRole::handsFree) {
        if (phase == Phase::recording) {
            finish();
            return;
        }
        if (phase != Phase::idle && phase != Phase::error)
            return;
        pressedAt_.reset();
        handsFreeActive_ = true;
        // The rhythm of the hands-free key means nothing; a pinned language means write mode.
        begin(state_.sessionPin() ? HotKeyRhythm::doubleHold : HotKeyRhythm::hold, trigger);
        return;
    }
    if (phase != Phase::idle && phase != Phase::error)
        return;
    pressedAt_ = scheduler_.clock().now();
    handsFreeActive_ = false;
    begin(rhythm, trigger);
}

void DictationController::handleRelease(HotKeyRole role) {
    if (role == HotKeyRole::handsFree || handsFreeActive_)
        return;
    const Phase phase = state_.phase();
    if (phase != Phase::recording && phase != Phase::arming)
        return;
    if (!pressedAt_) {
        discard();
        return;
    }
    const Duration held = scheduler_.clock().now() - *pressedAt_;
    pressedAt_.reset();
    if (held < kMinimumHold)
        discard();
    else
        finish();
}

void DictationController::begin(HotKeyRhythm rhythm, Trigger trigger) {
    state_.refreshPermissions();
    state_.setPendingMode(latchMode(rhythm));
    log_.pressAccepted(state_.pendingMode());
    if (!state_.micGranted()) {
        state_.fail(AppState::grantMicrophoneMessage());
        windows_.showHubOnHome();
        return;
    }
    // Watching the keyboard is part of the accessibility grant; a dictation begun over D-Bus
    // does not need it.
    if (trigger == Trigger::app && !state_.accessibilityGranted()) {
        state_.fail(AppState::grantAccessibilityMessage());
        windows_.showHubOnHome();
        return;
    }
    focus_ = inserter_.captureFocus();
    state_.setPhase(Phase::arming, tr("Listening…"));
    const std::optional<QString> device = prefs_.inputDeviceUID();
    const Recorder::StartResult started = recorder_.start(device, recognition_.startListening());
    if (!started.ok()) {
        recognition_.stopListening();
        state_.fail(started.error->description());
        return;
    }
    state_.setPhase(Phase::recording, tr("Listening…"));
    if (usesWhisper(prefs_))
        recognition_.prepare();
    windows_.onBarVisibilityChange(true);
    startEscapeWatch();
    sound_.play(state_.pendingMode().isWrite() ? Sound::Kind::startWrite : Sound::Kind::start);
}

OutputMode DictationController::latchMode(HotKeyRhythm rhythm) const {
    if (rhythm == HotKeyRhythm::hold)
        return OutputMode::transcribe();
    const TranslatePair pair = prefs_.translatePair();
    // Provisional when the spoken language decides: the final target comes with the text.
    if (state_.needsHintToDecide())
        return OutputMode::write(pair.rememberedTarget());
    if (const std::optional<QString> pin = state_.sessionPin())
        return OutputMode::write(*pin);
    switch (pair.usualSpeech) {
    case UsualSpeech::languageA:
        return OutputMode::write(pair.b);
    case UsualSpeech::languageB:
        return OutputMode::write(pair.a);
    case UsualSpeech::detect:
        break;
    }
    return OutputMode::write(pair.rememberedTarget());
}

// Vesk only listens to the key source: Esc still reaches the application in front.
void DictationController::startEscapeWatch() {
    stopEscapeWatch();
    escapeWatch_ =
        connect(&keys_, &KeyEventSource::keyChanged, this, [this](int keycode, bool down) {
            if (down && keycode == KeyCode::escape && state_.phase() == Phase::recording)
                discard();
        });
}

void DictationController::stopEscapeWatch() {
    QObject::disconnect(escapeWatch_);
    escapeWatch_ = {};
}

void DictationController::finish() {
    stopEscapeWatch();
    handsFreeActive_ = false;
    if (!recorder_.isRecording()) {
        discard();
        return;
    }
    state_.setLevel(0);
    const bool loading = usesWhisper(prefs_) && !recognition_.isReady();
    state_.setPhase(Phase::processing, loading ? tr("Loading Whisper…") : tr("Writing…"));
    sound_.play(Sound::Kind::stop);
    windows_.onBarVisibilityChange(prefs_.showBarAlways());
    tail_ = scheduler_.schedule(
        kTailCapture, [this] { tailEnded(); }, this);
}

void DictationController::tailEnded() {
    tail_ = Scheduler::kNoTask;
    const Recorder::Capture capture = recorder_.finish();
    switch (capture.kind) {
    case Recorder::Capture::Kind::file:
        log_.tailEnded();
        transcribe(capture.path);
        break;
    case Recorder::Capture::Kind::silence:
        recognition_.stopListening();
        state_.fail(tr("No sound reached the microphone. Check the input in Settings."));
        break;
    case Recorder::Capture::Kind::none:
        discard();
        break;
    }
}

void DictationController::discard() {
    stopEscapeWatch();
    recorder_.cancel();
    recognition_.stopListening();
    handsFreeActive_ = false;
    state_.setLevel(0);
    state_.setPhase(Phase::idle, tr("Ready."));
    windows_.onBarVisibilityChange(prefs_.showBarAlways());
}

void DictationController::transcribe(const QString& filePath) {
    const OutputMode mode = state_.pendingMode();
    const bool detect = mode.isWrite() && state_.needsHintToDecide();
    filesInRecognition_.insert(filePath);
    // The recording is deleted once its outcome has been handled, whatever the outcome; if the
    // controller is gone by then, shutdown() has deleted it already.
    QPointer<DictationController> self(this);
    DictationRecognition::Completion done = [self, filePath](const auto& outcome) {
        if (!self || !self->filesInRecognition_.contains(filePath))
            return;
        self->handle(outcome);
        self->filesInRecognition_.remove(filePath);
        QFile::remove(filePath);
    };
    if (detect)
        writeByDetecting(filePath, std::move(done));
    else if (mode.isWrite())
        recognition_.runWrite(filePath, *mode.target(), std::move(done));
    else
        recognition_.runTranscribe(filePath, std::move(done));
}

// Write mode where the spoken language decides the target: recognise as spoken, then translate
// the recogniser's raw text unless it is already in the target language, and clean it with
// the target language's rules.
void DictationController::writeByDetecting(const QString& filePath,
                                           DictationRecognition::Completion completion) {
    QPointer<DictationController> self(this);
    recognition_.runTranscribe(filePath, [self, completion](const auto& outcome) {
        if (!self)
            return;
        if (std::holds_alternative<RecognitionFailure>(outcome)) {
            completion(outcome);
            return;
        }
        TranscriptResult base = std::get<TranscriptResult>(outcome);
        const std::optional<QString> hint = base.spokenLanguageHint;
        const QString target =
            self->state_.sessionPin().value_or(self->prefs_.translatePair().target(hint));
        if (hint && *hint == target) {
            base.mode = OutputMode::write(target);
            base.targetLanguage = target;
            completion(base);
            return;
        }
        self->translator_.translate(
            base.rawModelText, hint, target,
            [self, base, hint, target, completion](const TextTranslator::Outcome& translated) {
                if (!self)
                    return;
                if (const auto* failure = std::get_if<RecognitionFailure>(&translated)) {
                    completion(*failure);
                    return;
                }
                const QList<DictionaryEntry> entries = self->dictionary_.entries();
                CleanOptions options;
                options.removeFillers = self->prefs_.removeFillers();
                TranscriptResult result;
                result.rawModelText = base.rawModelText;
                result.spokenLanguageHint = hint;
                result.mode = OutputMode::write(target);
                result.targetLanguage = target;
                result.modelName = base.modelName + " + " + self->translator_.name();
                self->cleanupExecutor_([self, text = std::get<QString>(translated), entries,
                                        options, result, completion]() mutable {
                    result.insertedText = TextCleaner::clean(
                        text, entries, options, cleanLanguageFor(*result.targetLanguage));
                    MainThread::post([self, result, completion] {
                        if (self)
                            completion(result);
                    });
                });
            });
    });
}

void DictationController::handle(const DictationRecognition::Outcome& outcome) {
    if (const auto* failure = std::get_if<RecognitionFailure>(&outcome)) {
        if (failure->isWhisperNothingRecognised()) {
            state_.setPhase(
                Phase::idle,
                state_.pendingMode().isWrite()
                    ? tr("Nothing heard. Double-tap, then keep holding while you speak.")
                    : tr("Nothing heard."));
        } else {
            state_.fail(failure->description());
        }
        return;
    }
    const TranscriptResult& result = std::get<TranscriptResult>(outcome);
    const QString& text = result.insertedText;
    log_.recognised(text);
    if (text.isEmpty()) {
        state_.setPhase(Phase::idle, tr("Nothing to insert."));
        return;
    }
    if (result.targetLanguage)
        prefs_.setLastWriteTarget(*result.targetLanguage);
    state_.setPhase(Phase::inserting, tr("Writing…"));
    const InsertOutcome inserted = inserter_.insert(text, prefs_.allowClipboardFallback(), focus_);
    // The history keeps the text whether or not it reached the field, to insert it again later.
    history_.append(text, result.mode, result.targetLanguage);
    state_.setLastMethod(inserted.method);
    if (inserted.windowChanged) {
        state_.fail(TextInserter::windowChangedStatus());
        return;
    }
    if (!inserted.method) {
        if (!inserted.problems.isEmpty())
            qCDebug(lcDictation).noquote() << "insertion failed:" << inserted.problems.join("; ");
        state_.fail(tr("Could not reach the text field. Click into it and try again."));
        return;
    }
    const std::optional<QString> target =
        result.targetLanguage ? std::optional<QString>(result.targetLanguage->toUpper())
                              : std::nullopt;
    state_.setPhase(Phase::idle,
                    InsertMethods::status(*inserted.method, Graphemes::count(text), target));
}

void DictationController::insertLastTranscript(Trigger trigger) {
    const std::optional<HistoryItem> item = history_.last();
    if (!item) {
        state_.setPhase(Phase::idle, tr("No transcript yet."));
        return;
    }
    if (trigger == Trigger::app && !state_.accessibilityGranted()) {
        state_.fail(AppState::grantAccessibilityMessage());
        windows_.showHubOnHome();
        return;
    }
    const InsertOutcome inserted = inserter_.insert(item->text, prefs_.allowClipboardFallback());
    if (!inserted.method) {
        state_.fail(tr("Could not reach the text field."));
        return;
    }
    state_.setPhase(Phase::idle, InsertMethods::lastTranscriptStatus(*inserted.method));
}

void DictationController::shutdown() {
    if (shutDown_)
        return;
    shutDown_ = true;
    scheduler_.cancel(std::exchange(armRetry_, Scheduler::kNoTask));
    scheduler_.cancel(std::exchange(tail_, Scheduler::kNoTask));
    hotKeys_.stop();
    hotKeys_.onPress = nullptr;
    hotKeys_.onRelease = nullptr;
    stopEscapeWatch();
    recorder_.cancel();
    recognition_.stopListening();
    for (const QString& path : std::as_const(filesInRecognition_))
        QFile::remove(path);
    filesInRecognition_.clear();
}

} // namespace vesk
