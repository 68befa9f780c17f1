/*
 * Checks tuning settings and returns an error for the first one that is out of range or unknown.
 */
#include "whisper/TuningOptions.h"

#include "whisper/WhisperLanguages.h"

namespace vesk::whisper {

Result<void> validate(const TuningOptions& tuning) {
    // An empty list passes, as it restricts nothing.
    for (const std::string& code : tuning.languageCandidates) {
        if (languageName(code).empty())
            return Error{Error::Kind::BadArgument,
                         "unknown language code \"" + code + "\" among the detection candidates"};
    }
    // Zero is accepted because it selects the whole window.
    if (tuning.audioContext < 0 || tuning.audioContext > 1500)
        return Error{Error::Kind::BadArgument, "the audio context must be between 0 and 1500"};
    return {};
}

} // namespace vesk::whisper
