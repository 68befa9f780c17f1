#pragma once

#include "app/Dictation.h"
#include "hotkey/HoldGesture.h"
#include "hotkey/HotKeyChoice.h"
#include "platform/Scheduler.h"
#include "stt/DictationRecognition.h"

#include <QObject>
#include <QString>
#include <optional>

namespace vesk {

class AppState;
class HistoryStore;
class Prefs;
class Recorder;
class TextInserter;

// Runs one dictation at a time, from the accepted press to the text at the caret: it starts the
// recorder, ends it after a short tail, hands the recording to speech to text in one call, and
// writes the result into the window that had the focus at the press, then into the history.
// What it decides comes from its record of the dictation under way (Dictation); every phase and
// status it reaches goes into AppState for the windows to show.
//
//   no dictation --press--> recording --release/second hands-free press/mic lost--> tail
//   recording --Esc/cancel/too short--> (ends, thrown away)
//   tail --250 ms--> recognising --text--> writing --> (ends)
//
// Gestures (the hotkey center, or the control interface for a key the desktop binds, reports a
// hold 0.22 s after the key went down, a double-hold at once):
//   hold the hold key            -> transcribe; let go after >= 0.15 s to finish, sooner discards
//   tap, then press and hold     -> write in the other language of the pair; as above
//   press the hands-free key     -> as a hold (write mode when a language is pinned for the
//                                   session); releases are ignored, its next press finishes
//   Esc while recording          -> discard
// Main thread only.
class DictationController : public QObject {
    Q_OBJECT
  public:
    struct Collaborators {
        AppState& state;
        Prefs& prefs;
        Recorder& recorder;
        DictationRecognition& recognition;
        TextInserter& inserter;
        HistoryStore& history;
        Scheduler& scheduler;
    };

    // A hold shorter than this is discarded.
    static constexpr Duration kMinimumHold{150};
    // Recording goes on this long after the user ended the dictation, so the last word is kept.
    static constexpr Duration kTailCapture{250};

    // Where a request came from: the app itself (the watched hotkeys, its menu), or the control
    // interface (D-Bus, for desktops where Vesk cannot watch keys itself). The accessibility
    // grant includes watching the keyboard, which the control interface does not need.
    enum class Trigger { app, control };

    explicit DictationController(Collaborators collaborators, QObject* parent = nullptr);
    // Shuts down (see shutdown()).
    ~DictationController() override;

    // The gestures, as the hotkey center reports them.
    void handlePress(HotKeyRole role, HotKeyRhythm rhythm, Trigger trigger = Trigger::app);
    void handleRelease(HotKeyRole role);
    // Esc went down: the recording under way is thrown away.
    void escapePressed();

    // The hold key a desktop binds to `vesk --begin` (its press) and `vesk --end` (its release):
    // the same rhythm as a watched key, so a tap then a hold writes in the other language of
    // the pair. `write` asks for that mode at once.
    void controlKeyDown(bool write);
    void controlKeyUp();

    // A hold through the control interface that begins (or ends) now, without the rhythm. A
    // dictation begun this way needs only the microphone.
    void beginHold(bool write);
    void endHold();
    void toggleHandsFree();
    // Throws away the recording under way, as Esc does.
    void cancel();

    // Writes the most recent history entry again, wherever the focus is now.
    void insertLastTranscript(Trigger trigger = Trigger::app);

    // The dictation under way, if any.
    const std::optional<Dictation>& dictation() const { return dictation_; }

    // Ends whatever is under way: the recording and any file still waiting for recognition are
    // deleted. Nothing is started or written after this.
    void shutdown();

  signals:
    // A press was accepted: a dictation begins (it may still fail at once).
    void dictationStarted(const vesk::Dictation& dictation);
    // A dictation ended, written, kept, failed or thrown away; the phase and status are final.
    void dictationEnded(const vesk::Dictation& dictation);
    // A permission the dictation needs is missing: the Hub should come forward on Home.
    void permissionMissing();

  private:
    void begin(HotKeyRhythm rhythm, Trigger trigger, bool handsFree);
    OutputMode latchMode(HotKeyRhythm rhythm) const;
    QString targetForSpoken(const std::optional<QString>& spoken) const;
    void finish();
    void tailEnded();
    void discard();
    void inputLost();
    void recognise();
    void handle(const DictationRecognition::Outcome& outcome);
    void write(const TranscriptResult& result);
    // Closes the dictation under way: deletes its recording, tells who listens, forgets it.
    void end();
    bool isRecording() const;

    AppState& state_;
    Prefs& prefs_;
    Recorder& recorder_;
    DictationRecognition& recognition_;
    TextInserter& inserter_;
    HistoryStore& history_;
    Scheduler& scheduler_;

    // The rhythm of the key the desktop binds to the control interface.
    HoldGesture controlKey_;
    std::optional<Dictation> dictation_;
    Scheduler::TaskId tail_ = Scheduler::kNoTask;
    quint64 dictationsBegun_ = 0;
    bool shutDown_ = false;
};

} // namespace vesk
