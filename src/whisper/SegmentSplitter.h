#pragma once

#include "whisper/Vocabulary.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vesk::whisper {

// A piece of one window's tokens with its times in seconds from the window start.
struct TimedTokens {
    std::vector<int> tokens;
    double start = 0;
    double end = 0;
};

struct WindowSplit {
    std::vector<TimedTokens> segments;
    int64_t advanceFrames = 0; // where the next window starts, in 10 ms mel frames
};

// Cuts the tokens sampled for one window (without the start sequence and end of text) into
// segments at pairs of timestamps. When the window ends inside a segment, the next window starts
// at its last complete timestamp so that segment is decoded again whole; otherwise it starts
// after the `windowFrames` of audio this window covered. Without timestamps the window is one
// segment.
WindowSplit splitWindow(std::span<const int> tokens, const Vocabulary& vocabulary,
                        int64_t windowFrames);

} // namespace vesk::whisper
