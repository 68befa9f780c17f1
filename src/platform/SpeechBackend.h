#pragma once

#include "platform/AudioInput.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace vesk {

// Whether the user lets this program use speech recognition. Desktops without such a gate
// report `authorized` whenever the recogniser is present.
enum class SpeechAuthorization { notDetermined, restricted, denied, authorized };

// What to recognise and how: a whole file, or (for a stream) the settings alone.
struct SpeechRequest {
    QString filePath;
    // Never send audio off the machine. Every request of this program sets it.
    bool requiresOnDeviceRecognition = true;
    bool reportsPartialResults = false;
    // The recogniser's own punctuation; one without any (PocketSphinx) writes what one with it
    // would (RecognisedPunctuation).
    bool addsPunctuation = false;
    // Words to favour; absent leaves the recogniser's vocabulary as it is. A backend may ignore
    // them (PocketSphinx does: its vocabulary is fixed by the model's dictionary).
    std::optional<QStringList> contextualStrings;
};

// A stretch of the transcription with its confidence from 0 to 1.
struct SpeechSegment {
    QString text;
    float confidence = 0;
};

struct SpeechRecognitionResult {
    QString formattedString;
    QList<SpeechSegment> segments;
    bool isFinal = true;
};

// One report of a recognition task: a result, an error message, or (rarely) neither.
struct SpeechTaskReport {
    std::optional<SpeechRecognitionResult> result;
    std::optional<QString> error;

    static SpeechTaskReport finalResult(SpeechRecognitionResult result) {
        return {std::move(result), std::nullopt};
    }
    static SpeechTaskReport failure(QString message) { return {std::nullopt, std::move(message)}; }
};

using SpeechReportHandler = std::function<void(const SpeechTaskReport&)>;

// A recognition in flight. Cancelling before it starts makes it report an error instead.
class SpeechRecognitionTask {
  public:
    virtual ~SpeechRecognitionTask() = default;
    virtual void cancel() = 0;
};

// A recognition fed while the user speaks: the recorder hands it each captured buffer, and the
// decoder works through them on the recogniser's own thread, so that little is left to do when
// the recording ends. Every member may be called from any thread.
class SpeechStream {
  public:
    virtual ~SpeechStream() = default;

    // Queues one captured buffer (interleaved, any rate and channel count) and returns at once;
    // conversion and decoding happen on the recogniser's thread. Ignored after finish() or
    // cancel(), and once the stream has fallen behind or failed.
    virtual void append(std::span<const std::int16_t> samples, AudioFormat format) = 0;
    // No more audio: the recogniser decodes what is queued, ends the utterance and calls the
    // handler once, on its thread, with the final result, or with an error when the stream fell
    // behind or failed (the caller then recognises the recording's file instead).
    virtual void finish(SpeechReportHandler handler) = 0;
    // Drops the queued audio and ends the utterance without a result; the handler of an earlier
    // finish() is not called any more. The recogniser's thread is idle shortly after.
    virtual void cancel() = 0;
    // Whether the stream already knows it cannot give the result (it fell behind or failed).
    virtual bool hasFailed() const = 0;
    // Why it cannot, in a few English words for the log ("fell behind by 1.6 s"); empty while
    // it can.
    virtual QString failureReason() const { return {}; }
};

// A recogniser for one locale.
class SpeechRecognizer {
  public:
    virtual ~SpeechRecognizer() = default;

    // The identifier of the recogniser's own locale, e.g. "en-US"; it may differ from the one
    // asked for (a language without its own model is served by a model of the same language).
    virtual QString localeIdentifier() const = 0;
    // Whether the recogniser can be used right now.
    virtual bool isAvailable() const = 0;
    // Whether its model is on this machine, so recognition never leaves it.
    virtual bool supportsOnDeviceRecognition() const = 0;

    // Starts loading the model in the background so that a later recognition starts at once.
    virtual void prepare() {}

    // Recognises the request's file on a thread of the backend's choosing. The handler is
    // called on that thread, possibly more than once (partial results), and at least once with
    // a final result or an error.
    virtual std::shared_ptr<SpeechRecognitionTask> recognize(const SpeechRequest& request,
                                                             SpeechReportHandler handler) = 0;

    // Starts recognising audio as it is recorded (the request's file is ignored); null when
    // this recogniser only recognises whole files.
    virtual std::shared_ptr<SpeechStream> startStream(const SpeechRequest& request) {
        (void)request;
        return nullptr;
    }
};

// The machine's speech recogniser. Every member may be called from any thread.
class SpeechBackend {
  public:
    virtual ~SpeechBackend() = default;

    virtual SpeechAuthorization authorizationStatus() const = 0;
    // Asks the user when the desktop has such a question; returns the resulting status.
    virtual SpeechAuthorization requestAuthorization() = 0;

    // Identifiers of every locale the recogniser knows, installed or not.
    virtual QStringList supportedLocales() const = 0;

    // A recogniser for the locale, or null when the backend has none for it.
    virtual std::shared_ptr<SpeechRecognizer> recognizer(const QString& localeIdentifier) = 0;
    // The recogniser of the system's locale, or null when there is none.
    virtual std::shared_ptr<SpeechRecognizer> defaultRecognizer() = 0;
};

} // namespace vesk
