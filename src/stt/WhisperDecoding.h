#pragma once

#include "whisper/DecodingOptions.h"

#include <QString>
#include <functional>
#include <optional>
#include <variant>

namespace vesk {

// What the transcription routing asks of the Whisper transcriber: recognise one file with the
// given decoding options. The Whisper transcriber (model download, load and idle unload)
// implements it.
class WhisperDecoding {
  public:
    struct Decoded {
        QString text;                    // already free of the engine's noise notes
        std::optional<QString> language; // primary subtag of the first segment's language
    };
    // A failure of the Whisper path, shown by its description. `nothingRecognised` marks the
    // transcriber's "empty" error, which the dictation shows as "Nothing heard." instead.
    struct Failure {
        QString description;
        bool nothingRecognised = false;
        bool operator==(const Failure&) const = default;
    };
    using Outcome = std::variant<Decoded, Failure>;

    virtual ~WhisperDecoding() = default;

    // The engine's maximum token context, used as the sample length of dictations.
    virtual int maximumTokenContext() const = 0;
    // Starts making the model ready now, so that a decode soon after does not wait for it.
    virtual void prepare() {}
    // Whether a decode could start at once (the model loaded).
    virtual bool isReady() const { return true; }
    // Called on the main thread; the completion runs on the main thread.
    virtual void decode(const QString& filePath, const whisper::DecodingOptions& options,
                        std::function<void(const Outcome&)> completion) = 0;
};

} // namespace vesk
