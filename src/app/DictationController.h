#pragma once

#include "app/DictationLog.h"
#include "base/Executor.h"
#include "base/OutputMode.h"
#include "hotkey/HotKeyChoice.h"
#include "platform/InsertionBackend.h"
#include "platform/Scheduler.h"
#include "stt/DictationRecognition.h"

#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

namespace vesk {

class AppState;
class DictationWindows;
class HistoryStore;
class HotKeyCenter;
class KeyEventSource;
class Prefs;
class Recorder;
class Sound;
class TextInserter;
class TextTranslator;
class WordDictionary;

// Turns hotkey gestures into dictations. A press of the hold key (or of the hands-free key)
// starts the recorder, a release finishes it: after a short tail the recording goes to speech
// to text, and the text comes back to be written at the caret of the window that had the focus
// when the dictation began, and into the history. Every phase and status goes into AppState.
//
// Gestures (the hotkey center reports a hold 0.22 s after the key went down, a double-hold at
// once):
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
        WordDictionary& dictionary;
        HistoryStore& history;
        Recorder& recorder;
        DictationRecognition& recognition;
        TextTranslator& translator;
        TextInserter& inserter;
        HotKeyCenter& hotKeys;
        // The key source the hotkey center listens to; also watched for Esc while recording.
        KeyEventSource& keys;
        const Sound& sound;
        DictationWindows& windows;
        Scheduler& scheduler;
        // Where a translated text is cleaned (off the main thread); Qt's pool when empty.
        Executor cleanupExecutor = {};
        // Log the dictated text too (the user asked with --verbose).
        bool verboseLog = false;
    };

    // A hold shorter than this is discarded.
    static constexpr Duration kMinimumHold{150};
    // Recording goes on this long after the user ended the dictation, so the last word is kept.
    static constexpr Duration kTailCapture{250};
    // How often arming the hotkeys is tried again while the keyboard cannot be watched.
    static constexpr Duration kArmRetryInterval{2000};

    explicit DictationController(Collaborators collaborators, QObject* parent = nullptr);
    // Shuts down (see shutdown()).
    ~DictationController() override;

    // Arms the hotkeys now, or keeps trying every 2 s until the keyboard can be watched.
    void armWithRetry();
    // Configures and starts the hotkey center; true when it runs.
    bool startListeningForHotKeys();
    // Where a request came from: the app itself (the watched hotkeys, its menu), or the control
    // interface (D-Bus, for desktops where Vesk cannot watch keys itself). The accessibility
    // grant includes watching the keyboard, which the control interface does not need.
    enum class Trigger { app, control };

    // Writes the most recent history entry again, wherever the focus is now.
    void insertLastTranscript(Trigger trigger = Trigger::app);

    // The hotkey gestures through the control interface. A dictation begun this way needs only
    // the microphone.
    void beginHold(bool write);
    void endHold();
    void toggleHandsFree();
    // Throws away the recording under way, as Esc does.
    void cancel();

    // Stops listening to the keys and ends whatever is under way: the recording and any file
    // still waiting for recognition are deleted. Nothing is written after this.
    void shutdown();

    DictationLog& log() { return log_; }

  private:
    void followHotKeyPrefs();
    void tryArmAgain();
    QString readyStatus() const;
    void handlePress(HotKeyRole role, HotKeyRhythm rhythm, Trigger trigger = Trigger::app);
    void handleRelease(HotKeyRole role);
    void begin(HotKeyRhythm rhythm, Trigger trigger);
    OutputMode latchMode(HotKeyRhythm rhythm) const;
    void startEscapeWatch();
    void stopEscapeWatch();
    void finish();
    void tailEnded();
    void discard();
    void transcribe(const QString& filePath);
    void writeByDetecting(const QString& filePath, DictationRecognition::Completion completion);
    void handle(const DictationRecognition::Outcome& outcome);

    AppState& state_;
    Prefs& prefs_;
    WordDictionary& dictionary_;
    HistoryStore& history_;
    Recorder& recorder_;
    DictationRecognition& recognition_;
    TextTranslator& translator_;
    TextInserter& inserter_;
    HotKeyCenter& hotKeys_;
    KeyEventSource& keys_;
    const Sound& sound_;
    DictationWindows& windows_;
    Scheduler& scheduler_;
    Executor cleanupExecutor_;
    DictationLog log_;

    // When the hold dictation under way was accepted; nothing for hands-free and after release.
    std::optional<Duration> pressedAt_;
    bool handsFreeActive_ = false;
    // The window that had the focus when the dictation began: the text goes there or nowhere.
    std::optional<FocusedWindow> focus_;
    QMetaObject::Connection escapeWatch_;
    Scheduler::TaskId armRetry_ = Scheduler::kNoTask;
    Scheduler::TaskId tail_ = Scheduler::kNoTask;
    bool reportedArmProblem_ = false;
    bool shutDown_ = false;
    // Recordings handed to recognition and not yet deleted.
    QSet<QString> filesInRecognition_;
};

} // namespace vesk
