/*
 * Carries a dictation from key press to inserted text as a chain of steps that hand over to one
 * another: handlePress, begin, finish, tailEnded, recognise, handle, write, end. The optional
 * dictation_ is the shared state: begin() fills it, end() or shutdown() empties it, and its stage
 * decides which gestures still count. Control leaves this code twice, for the tail's timer and for
 * the recogniser's answer, and comes back through callbacks. The phase and status are set before
 * end() is called, because listeners of dictationEnded read them as final.
 */
#include "app/DictationController.h"

#include "app/AppLog.h"
#include "audio/Recorder.h"
#include "base/Graphemes.h"
#include "history/HistoryStore.h"
#include "insert/TextInserter.h"
#include "state/AppState.h"
#include "state/Prefs.h"

#include <QFile>
#include <QPointer>

namespace vesk {

DictationController::DictationController(Collaborators c, QObject* parent)
    : QObject(parent), state_(c.state), prefs_(c.prefs), recorder_(c.recorder),
      recognition_(c.recognition), inserter_(c.inserter), history_(c.history),
      scheduler_(c.scheduler), controlKey_(c.scheduler) {
    // The rhythm's gestures take the same way as beginHold() and endHold(): a press comes in as
    // Trigger::control, so begin() skips the accessibility check, and a release is measured
    // against kMinimumHold.
    connect(&controlKey_, &HoldGesture::pressed, this, [this](HotKeyRhythm rhythm) {
        handlePress(HotKeyRole::hold, rhythm, Trigger::control);
    });
    connect(&controlKey_, &HoldGesture::released, this, &DictationController::endHold);
    connect(&recorder_, &Recorder::levelChanged, &state_, &AppState::setLevel);
    connect(&recorder_, &Recorder::inputLost, this, &DictationController::inputLost);
}

// Uses the recorder, the recogniser and the scheduler once more, so these must outlive the
// controller.
DictationController::~DictationController() {
    shutdown();
}

bool DictationController::isRecording() const {
    return dictation_ && dictation_->stage == Dictation::Stage::recording;
}

void DictationController::controlKeyDown(bool write) {
    if (write)
        controlKey_.downAs(HotKeyRhythm::doubleHold);
    else
        controlKey_.down();
}

void DictationController::controlKeyUp() {
    controlKey_.up();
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
    // The desktop binds Esc to this while the key is down, and then may never send the key's
    // release (sway forgets a release binding once another key went down): the hold ends here,
    // or the next --begin would count as the same hold.
    controlKey_.setDown(false);
    controlKey_.reset();
    if (isRecording())
        discard();
}

// Works in the recording stage alone. Once the tail has begun, Esc changes nothing and the text is
// still written.
void DictationController::escapePressed() {
    if (isRecording())
        discard();
}

void DictationController::handlePress(HotKeyRole role, HotKeyRhythm rhythm, Trigger trigger) {
    if (shutDown_)
        return;
    // Must come before the check for a dictation under way, which would otherwise swallow the
    // press meant to finish it. It also finishes a recording begun with the hold key; the later
    // release of that key then finds no recording and is ignored.
    if (role == HotKeyRole::handsFree && isRecording()) {
        finish();
        return;
    }
    // One dictation at a time: a press while one is under way means nothing.
    if (dictation_)
        return;
    if (role == HotKeyRole::handsFree) {
        // The rhythm of the hands-free key means nothing; a pinned language means write mode.
        begin(state_.sessionPin() ? HotKeyRhythm::doubleHold : HotKeyRhythm::hold, trigger,
              /*handsFree=*/true);
        return;
    }
    begin(rhythm, trigger, /*handsFree=*/false);
}

void DictationController::handleRelease(HotKeyRole role) {
    if (role == HotKeyRole::handsFree || !isRecording() || dictation_->handsFree)
        return;
    // Counted from the accepted press, not from the key going down. With a hold reported after 220
    // ms, letting go 350 ms after the key went down gives 130 ms and discards; letting go after
    // 380 ms gives 160 ms and finishes.
    const Duration held = scheduler_.clock().now() - dictation_->pressedAt;
    if (held < kMinimumHold)
        discard();
    else
        finish();
}

// Expects dictation_ to be empty, which handlePress() checks. The reference taken here dangles
// after end(), so each failing branch returns straight after it.
void DictationController::begin(HotKeyRhythm rhythm, Trigger trigger, bool handsFree) {
    Dictation& dictation = dictation_.emplace();
    dictation.number = ++dictationsBegun_;
    dictation.pressedAt = scheduler_.clock().now();
    dictation.handsFree = handsFree;
    // Answers from what the desktop's services last said, without waiting for them.
    state_.refreshPermissions();
    dictation.mode = latchMode(rhythm);
    dictation.targetFromSpeech = dictation.mode.isWrite() && state_.needsHintToDecide();
    state_.setPendingMode(dictation.mode);
    // Sent before the permission checks, so that a dictation refused by them still has a start to
    // match its dictationEnded.
    emit dictationStarted(dictation);
    if (!state_.micGranted()) {
        state_.fail(AppState::grantMicrophoneMessage());
        emit permissionMissing();
        end();
        return;
    }
    // Watching the keyboard is part of the accessibility grant; a dictation begun over D-Bus
    // does not need it.
    if (trigger == Trigger::app && !state_.accessibilityGranted()) {
        state_.fail(AppState::grantAccessibilityMessage());
        emit permissionMissing();
        end();
        return;
    }
    // Taken before the phase changes, since windows follow the phase and the text must go to the
    // window focused at the press.
    dictation.focus = inserter_.captureFocus();
    state_.setPhase(Phase::arming, tr("Listening…"));
    // startListening() runs as an argument, before the recorder starts. A recorder that fails to
    // start therefore leaves the recogniser listening, and the branch below has to stop it.
    const Recorder::StartResult started =
        recorder_.start(prefs_.inputDeviceUID(), recognition_.startListening());
    if (!started.ok()) {
        recognition_.stopListening();
        state_.fail(started.error->description());
        end();
        return;
    }
    dictation.recordingAt = scheduler_.clock().now();
    state_.setPhase(Phase::recording, tr("Listening…"));
    recognition_.prepare();
}

// The first rule that applies wins: a plain hold transcribes, then comes a target left to the
// spoken language, then the session's pin, then the usual language of the pair. With a = "de", b =
// "en" and languageA as usual speech, the target is "en". With detect, the remembered target is
// used.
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

// Read when the text is known, so a language pinned meanwhile counts.
QString DictationController::targetForSpoken(const std::optional<QString>& spoken) const {
    // A pin wins over the spoken language; without one, the pair picks the target from what was
    // spoken, which may be unknown.
    return state_.sessionPin().value_or(prefs_.translatePair().target(spoken));
}

// A recorder that has already stopped has nothing to hand on, so the dictation is thrown away.
// This holds for inputLost() too: what was heard is kept only if the recorder still counts as
// recording here.
void DictationController::finish() {
    if (!recorder_.isRecording()) {
        discard();
        return;
    }
    Dictation& dictation = *dictation_;
    // From here isRecording() is false, so further releases, Esc and hands-free presses no longer
    // reach this dictation while the recorder runs on.
    dictation.stage = Dictation::Stage::tail;
    dictation.releasedAt = scheduler_.clock().now();
    state_.setLevel(0);
    QString status = recognition_.isReady() ? tr("Writing…") : tr("Loading Whisper…");
    if (dictation.inputLost)
        status = tr("The microphone went away. Writing what it heard…");
    state_.setPhase(Phase::processing, status);
    // The id is kept so that discard() and shutdown() can cancel the timer; tailEnded() relies on
    // a dictation being there when it fires.
    tail_ = scheduler_.schedule(
        kTailCapture, [this] { tailEnded(); }, this);
}

// The microphone went away (unplugged, or the sound server is gone): nothing more will come, so
// the dictation ends now with what was heard.
void DictationController::inputLost() {
    // A loss during the tail needs no action, as the timer is already about to close the
    // recording.
    if (!isRecording())
        return;
    qCInfo(lcDictation) << "The microphone went away during the dictation.";
    // Set before finish(), which chooses its status by this flag.
    dictation_->inputLost = true;
    finish();
}

void DictationController::tailEnded() {
    // The task has run, so its id is forgotten before discard() below could cancel it again.
    tail_ = Scheduler::kNoTask;
    Dictation& dictation = *dictation_;
    const Recorder::Capture capture = recorder_.finish();
    dictation.tailEndedAt = scheduler_.clock().now();
    switch (capture.kind) {
    case Recorder::Capture::Kind::file:
        // Stored in the dictation at once, so that end() or shutdown() deletes the file however
        // recognition turns out.
        dictation.recording = capture.path;
        recognise();
        break;
    // The recogniser was started along with the recorder but gets no request in this case, so it
    // is told to stop here.
    case Recorder::Capture::Kind::silence:
        recognition_.stopListening();
        state_.fail(tr("No sound reached the microphone. Check the input in Settings."));
        end();
        break;
    case Recorder::Capture::Kind::none:
        discard();
        break;
    }
}

// Reached from a recording, or from the end of the tail when there is no capture, and so clears up
// after both. Shows no error: the phase simply returns to idle.
void DictationController::discard() {
    scheduler_.cancel(std::exchange(tail_, Scheduler::kNoTask));
    recorder_.cancel();
    recognition_.stopListening();
    state_.setLevel(0);
    state_.setPhase(Phase::idle, tr("Ready."));
    end();
}

void DictationController::recognise() {
    Dictation& dictation = *dictation_;
    dictation.stage = Dictation::Stage::recognising;
    DictationRequest request{dictation.recording, dictation.mode, {}};
    QPointer<DictationController> self(this);
    // Left unset when the target is already settled; the mode in the request then stands. The
    // QPointer gives an empty target if the controller is gone by the time the recogniser asks.
    if (dictation.targetFromSpeech)
        request.targetForSpoken = [self](const std::optional<QString>& spoken) {
            return self ? self->targetForSpoken(spoken) : QString();
        };
    // Nothing after this call reads the dictation, so it makes no difference whether the answer
    // arrives during the call or later.
    recognition_.recognise(
        request, [self, number = dictation.number](const DictationRecognition::Outcome& outcome) {
            // An answer for a dictation that ended meanwhile (Vesk is stopping) is dropped.
            if (!self || !self->dictation_ || self->dictation_->number != number)
                return;
            self->handle(outcome);
        });
}

void DictationController::handle(const DictationRecognition::Outcome& outcome) {
    Dictation& dictation = *dictation_;
    dictation.textReadyAt = scheduler_.clock().now();
    if (const auto* failure = std::get_if<RecognitionFailure>(&outcome)) {
        // Silence is an ordinary result, so it ends in the idle phase instead of a failure. In
        // write mode the message also explains the gesture.
        if (failure->isWhisperNothingRecognised()) {
            state_.setPhase(
                Phase::idle,
                dictation.mode.isWrite()
                    ? tr("Nothing heard. Double-tap, then keep holding while you speak.")
                    : tr("Nothing heard."));
        } else {
            state_.fail(failure->description());
        }
        end();
        return;
    }
    const TranscriptResult& result = std::get<TranscriptResult>(outcome);
    dictation.text = result.insertedText;
    dictation.recognisedBy = result.recognisedBy;
    // An empty text stops before write(), so it adds no history entry and leaves the last write
    // target as it was.
    if (result.insertedText.isEmpty()) {
        state_.setPhase(Phase::idle, tr("Nothing to insert."));
        end();
        return;
    }
    write(result);
    end();
}

// Sets the final phase and status on each way out but does not close the dictation; handle() calls
// end() afterwards.
void DictationController::write(const TranscriptResult& result) {
    Dictation& dictation = *dictation_;
    dictation.stage = Dictation::Stage::writing;
    // Replaces the mode latched at the press, whose target may have been provisional, so that
    // listeners of dictationEnded get the one used.
    dictation.mode = result.mode;
    const QString& text = result.insertedText;
    if (result.targetLanguage)
        prefs_.setLastWriteTarget(*result.targetLanguage);
    state_.setPhase(Phase::inserting, tr("Writing…"));
    const InsertOutcome inserted =
        inserter_.insert(text, prefs_.allowClipboardFallback(), dictation.focus);
    dictation.insertedAt = scheduler_.clock().now();
    // The history keeps the text whether or not it reached the field, to insert it again later.
    history_.append(text, result.mode, result.targetLanguage);
    // A history that could not be saved (a full disk) holds the text only until Vesk quits.
    const QString historyProblem = history_.saveProblem();
    const auto withHistoryProblem = [&historyProblem](QString status) {
        if (!historyProblem.isEmpty())
            status += ' ' + tr("The history could not be saved: %1").arg(historyProblem);
        return status;
    };
    state_.setLastMethod(inserted.method);
    // Tested before the missing method, so that a changed window gets its own message and not the
    // general one.
    if (inserted.windowChanged) {
        state_.fail(withHistoryProblem(TextInserter::windowChangedStatus()));
        return;
    }
    if (!inserted.method) {
        if (!inserted.problems.isEmpty())
            qCDebug(lcDictation).noquote() << "insertion failed:" << inserted.problems.join("; ");
        state_.fail(
            withHistoryProblem(tr("Could not reach the text field. Click into it and try again.")));
        return;
    }
    // The status shows the language in capitals, "de" as "DE", and none for a plain transcription.
    const std::optional<QString> target =
        result.targetLanguage ? std::optional<QString>(result.targetLanguage->toUpper())
                              : std::nullopt;
    state_.setPhase(Phase::idle, withHistoryProblem(InsertMethods::status(
                                     *inserted.method, Graphemes::count(text), target)));
}

// Needs a dictation under way. It is moved out and dictation_ emptied before the signal, so a
// listener already sees no dictation. The file is deleted by then as well, so the path in the
// signal's argument no longer leads to a recording.
void DictationController::end() {
    Dictation ended = std::move(*dictation_);
    dictation_.reset();
    ended.endedAt = scheduler_.clock().now();
    if (!ended.recording.isEmpty())
        QFile::remove(ended.recording);
    emit dictationEnded(ended);
}

// Runs outside any Dictation: it passes no window to the inserter, adds nothing to the history and
// sends no start or end signal.
void DictationController::insertLastTranscript(Trigger trigger) {
    const std::optional<HistoryItem> item = history_.last();
    if (!item) {
        state_.setPhase(Phase::idle, tr("No transcript yet."));
        return;
    }
    if (trigger == Trigger::app && !state_.accessibilityGranted()) {
        state_.fail(AppState::grantAccessibilityMessage());
        emit permissionMissing();
        return;
    }
    const InsertOutcome inserted = inserter_.insert(item->text, prefs_.allowClipboardFallback());
    if (!inserted.method) {
        state_.fail(tr("Could not reach the text field."));
        return;
    }
    state_.setPhase(Phase::idle, InsertMethods::lastTranscriptStatus(*inserted.method));
}

// Unlike end(), sends no dictationEnded and leaves the phase alone. The flag makes handlePress()
// refuse new presses and turns the destructor's second call into nothing; the emptied dictation_
// is what makes a late answer drop.
void DictationController::shutdown() {
    if (shutDown_)
        return;
    shutDown_ = true;
    scheduler_.cancel(std::exchange(tail_, Scheduler::kNoTask));
    recorder_.cancel();
    recognition_.stopListening();
    // A recording waiting for recognition is deleted; its text, when it comes, is dropped.
    if (dictation_) {
        Dictation dropped = std::move(*dictation_);
        dictation_.reset();
        if (!dropped.recording.isEmpty())
            QFile::remove(dropped.recording);
    }
}

} // namespace vesk
