#pragma once

#include "stt/TranscribeError.h"
#include "stt/VeskSpeechError.h"
#include "stt/WhisperDecoding.h"

#include <variant>

namespace vesk {

// Why a dictation's recognition produced no result: the system recogniser's error, the write
// path's error or the Whisper path's failure, passed on unchanged.
class RecognitionFailure {
  public:
    using Cause = std::variant<TranscribeError, VeskSpeechError, WhisperDecoding::Failure>;

    RecognitionFailure(Cause cause) : cause_(std::move(cause)) {}

    const Cause& cause() const { return cause_; }
    // The text the status line shows.
    QString description() const;
    // The Whisper transcriber's "empty" error: nothing was heard, not an error to show.
    bool isWhisperNothingRecognised() const;

    bool operator==(const RecognitionFailure&) const = default;

  private:
    Cause cause_;
};

} // namespace vesk
