#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vesk::whisper {

// A range of samples [begin, end).
struct AudioChunk {
    int64_t begin = 0;
    int64_t end = 0;
};

// Splits audio longer than `maxChunkSamples` into chunks no longer than that, each cut at the
// quietest moment of the second half of the span it could still cover, so words are not cut;
// chunks without any frame above the noise floor are dropped. Audio that fits is one chunk.
// Energy-based: frames of 20 ms are speech when their energy is well above the quietest tenth
// of the recording (the room's noise), which is all dictation audio needs.
std::vector<AudioChunk> voiceActivityChunks(std::span<const float> samples,
                                            int64_t maxChunkSamples);

} // namespace vesk::whisper
