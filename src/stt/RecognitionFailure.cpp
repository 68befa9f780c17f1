/*
 * Reads the stored cause by testing which alternative of the variant it holds.
 */
#include "stt/RecognitionFailure.h"

namespace vesk {

QString RecognitionFailure::description() const {
    if (const auto* error = std::get_if<TranscribeError>(&cause_))
        return error->description();
    if (const auto* error = std::get_if<VeskSpeechError>(&cause_))
        return error->errorDescription();
    // The two tests above leave only this alternative; a further type in Cause would need its own
    // test before this line.
    return std::get<WhisperDecoding::Failure>(cause_).description;
}

bool RecognitionFailure::isWhisperNothingRecognised() const {
    const auto* failure = std::get_if<WhisperDecoding::Failure>(&cause_);
    return failure && failure->nothingRecognised;
}

} // namespace vesk
