/*
 * Cuts the tokens of one audio window into timed segments and decides how many frames to advance.
 * Two timestamps in a row mark a boundary; without one, everything becomes a single segment and
 * the whole window is consumed. Otherwise a lone timestamp at the end also consumes the window,
 * and any other ending restarts at the last boundary.
 */
#include "whisper/SegmentSplitter.h"

#include "whisper/LogMel.h"

namespace vesk::whisper {

WindowSplit splitWindow(std::span<const int> tokens, const Vocabulary& vocabulary,
                        int64_t windowFrames) {
    // Adding 0.5 rounds before the cast truncates, so a quotient of 1.9999 gives 2, not 1.
    constexpr auto kFramesPerTimestamp = static_cast<int64_t>(kTimestampStep / kFrameSeconds + 0.5);
    const double windowSeconds = static_cast<double>(windowFrames) * kFrameSeconds;
    auto isTimestamp = [&](std::size_t i) { return vocabulary.isTimestamp(tokens[i]); };
    const std::size_t n = tokens.size();
    WindowSplit split;

    std::vector<std::size_t> cuts; // indices where a timestamp follows a timestamp
    for (std::size_t i = 1; i < n; ++i) {
        if (isTimestamp(i - 1) && isTimestamp(i))
            cuts.push_back(i);
    }
    const bool endsWithLoneTimestamp = n >= 2 && !isTimestamp(n - 2) && isTimestamp(n - 1);

    if (cuts.empty()) {
        double end = windowSeconds;
        for (std::size_t i = n; i-- > 0;) {
            if (isTimestamp(i)) {
                // The first timestamp value would give a segment of no length, so the window's end
                // is kept.
                if (tokens[i] != vocabulary.special().timestampBegin)
                    end = vocabulary.timestampSeconds(tokens[i]);
                break;
            }
        }
        split.segments.push_back({std::vector<int>(tokens.begin(), tokens.end()), 0.0, end});
        split.advanceFrames = windowFrames;
        return split;
    }

    // Closes the last segment. Without this cut, tokens after the last boundary yield no segment.
    if (endsWithLoneTimestamp)
        cuts.push_back(n);
    std::size_t begin = 0;
    for (std::size_t cut : cuts) {
        TimedTokens segment;
        segment.tokens.assign(tokens.begin() + static_cast<std::ptrdiff_t>(begin),
                              tokens.begin() + static_cast<std::ptrdiff_t>(cut));
        if (!segment.tokens.empty()) {
            if (vocabulary.isTimestamp(segment.tokens.front()))
                segment.start = vocabulary.timestampSeconds(segment.tokens.front());
            if (vocabulary.isTimestamp(segment.tokens.back()))
                segment.end = vocabulary.timestampSeconds(segment.tokens.back());
            split.segments.push_back(std::move(segment));
        }
        begin = cut;
    }
    if (endsWithLoneTimestamp) {
        split.advanceFrames = windowFrames;
    } else {
        // The window was cut inside a segment: restart at the last closed timestamp.
        const int last = tokens[begin - 1];
        split.advanceFrames = (last - vocabulary.special().timestampBegin) * kFramesPerTimestamp;
        // An advance of zero would repeat the same window.
        if (split.advanceFrames <= 0 || split.advanceFrames > windowFrames)
            split.advanceFrames = windowFrames;
    }
    return split;
}

} // namespace vesk::whisper
