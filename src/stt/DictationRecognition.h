#pragma once

#include "platform/AudioInput.h"
#include "stt/RecognitionFailure.h"
#include "stt/TranscriptResult.h"

#include <QString>
#include <functional>
#include <variant>

namespace vesk {

// What the dictation controller asks of speech to text once a recording is finished: recognise
// the file in the language it was spoken, or write it in a target language. The transcription
// routing implements it; tests answer with a fake.
class DictationRecognition {
  public:
    using Outcome = std::variant<TranscriptResult, RecognitionFailure>;
    using Completion = std::function<void(const Outcome&)>;

    virtual ~DictationRecognition() = default;

    // Main thread. The completion runs on the main thread, at most once, and never after the
    // implementation is destroyed. The result's text is cleaned and passed through the
    // dictionary already.
    virtual void runTranscribe(const QString& filePath, Completion completion) = 0;
    // As runTranscribe, with the text written in the language `target` (translated when the
    // speech is in another language).
    virtual void runWrite(const QString& filePath, const QString& target,
                          Completion completion) = 0;

    // Main thread, when a dictation starts recording: starts recognising it while the user
    // speaks, when the engine can. Returns what the recorder hands each captured buffer to, or
    // nothing. The next runTranscribe() uses what was heard (its file remains the fallback).
    virtual AudioTap startListening() { return {}; }
    // Main thread: the recording was thrown away; whatever listens to it stops.
    virtual void stopListening() {}

    // Starts loading the engine's model now, so that it is ready when the user lets go.
    virtual void prepare() {}
    // Whether a recognition could start at once (false while a model is still loading).
    virtual bool isReady() const { return true; }
};

} // namespace vesk
