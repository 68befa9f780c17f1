#pragma once

#include "whisper/Result.h"

#include <string>
#include <vector>

namespace vesk::whisper {

// Settings beyond the decoding options, for the benchmark and for trying the engine out. Vesk
// leaves them at their defaults, which decode as the decoding options alone say.
struct TuningOptions {
    // Detection chooses only among these codes (empty: all languages of the model).
    std::vector<std::string> languageCandidates;
    // Encoder positions to use (1500 = 30 s); 0: the whole window. A smaller context fits short
    // clips faster but changes the result a little.
    int audioContext = 0;
    // Seed of the sampler used above temperature 0.
    unsigned int seed = 0;
};

// Kind::BadArgument with a clear message for a setting that cannot be honoured.
Result<void> validate(const TuningOptions& tuning);

} // namespace vesk::whisper
