#pragma once

#include "whisper/DecodingOptions.h"

#include <optional>
#include <string_view>

namespace vesk::whisper {

// How one decoding of a window went, for the fallback and silence rules.
struct WindowScore {
    double averageLogProb = 0; // sum of the sampled tokens' log-probabilities / (count + 1)
    double compressionRatio = 0;
    std::optional<double> firstTokenLogProb; // of the first sampled token, if any
    double noSpeechProb = 0;
};

// Bytes of the text divided by the bytes of its zlib compression: a high ratio means the text
// repeats itself, the usual failure of greedy decoding. 0 for an empty text.
double compressionRatio(std::string_view text);

// A window with a high no-speech probability and an unconvincing text is silence.
bool isSilence(const WindowScore& score, const DecodingOptions& options);

// Whether to decode the window again at the next temperature: the text repeats itself, is
// improbable on average, or starts with an improbable token. Silence needs no second try.
bool needsFallback(const WindowScore& score, const DecodingOptions& options);

} // namespace vesk::whisper
