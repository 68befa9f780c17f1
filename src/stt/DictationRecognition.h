#pragma once

#include "base/OutputMode.h"
#include "platform/AudioInput.h"
#include "stt/RecognitionFailure.h"
#include "stt/TranscriptResult.h"

#include <QString>
#include <functional>
#include <optional>
#include <variant>

namespace vesk {

// One finished recording and what is to become of it.
struct DictationRequest {
    QString filePath;
    // Transcribe, or write in the mode's target language.
    OutputMode mode = OutputMode::transcribe();
    // Write mode whose target depends on the language spoken: once the text is recognised,
    // called on the main thread with the language heard (nothing when the recogniser cannot
    // tell), it names the target. Absent: the mode's target is final.
    std::function<QString(const std::optional<QString>& spoken)> targetForSpoken;
};

// What the dictation controller asks of speech to text once a recording is finished: one call
// that recognises it, translates it when write mode needs that, and cleans it with the user's
// dictionary. The transcription routing implements it; tests answer with a fake.
class DictationRecognition {
  public:
    using Outcome = std::variant<TranscriptResult, RecognitionFailure>;
    using Completion = std::function<void(const Outcome&)>;

    virtual ~DictationRecognition() = default;

    // Main thread. The completion runs on the main thread, at most once, and never after the
    // implementation is destroyed. The result's text is cleaned and passed through the
    // dictionary already; its mode is the request's (with the final target in write mode).
    virtual void recognise(const DictationRequest& request, Completion completion) = 0;

    // Main thread, when a dictation starts recording: starts recognising it while the user
    // speaks, when the engine can. Returns what the recorder hands each captured buffer to, or
    // nothing. The next recognition uses what was heard (its file remains the fallback).
    virtual AudioTap startListening() { return {}; }
    // Main thread: the recording was thrown away; whatever listens to it stops.
    virtual void stopListening() {}

    // Starts loading the engine's model now, so that it is ready when the user lets go.
    virtual void prepare() {}
    // Whether a recognition could start at once (false while a model is still loading).
    virtual bool isReady() const { return true; }
};

} // namespace vesk
