/*
 * Checks the two places where audio is divided. splitWindow turns the tokens decoded from one
 * window into timed segments and says how far to move on, while voiceActivityChunks cuts long
 * audio before any decoding. Both tests use made-up input, so no model file is needed.
 */
#include "whisper/SegmentSplitter.h"
#include "whisper/VoiceActivity.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace vesk::whisper;

namespace {
constexpr int kTs = 50364;
int ts(double seconds) {
    // Timestamp tokens count in steps of 0.02 s: 1.5 s is 50364 + 75 = 50439, and 30 s is 51864,
    // the last id of a 51865-entry vocabulary. Rounding matters because a quotient just under a
    // whole number would otherwise lose a step.
    return kTs + static_cast<int>(std::lround(seconds / 0.02));
}
} // namespace

TEST(SegmentSplitter, CutsAtTimestampPairsAndChoosesTheNextWindow) {
    const Vocabulary v(51865, {});
    struct Row {
        const char* name;
        std::vector<int> tokens;
        std::vector<std::pair<double, double>> times;
        int64_t advance;
    };
    // Advances are in frames of 10 ms, so 3000 is the whole 30 s window. In the second row the
    // text after the pair (1.0, 1.2) has no closing timestamp; it is dropped and the next window
    // starts at 1.0 s, frame 100. A single timestamp at the end, as in the first row, means that
    // nothing was cut off, so the advance is 3000 and not 290.
    const Row rows[] = {
        {"two closed segments, window done",
         {ts(0), 1, 2, ts(1.5), ts(1.5), 3, ts(2.9)},
         {{0, 1.5}, {1.5, 2.9}},
         3000},
        {"cut inside the second segment: restart at its start",
         {ts(0.4), 1, ts(1.0), ts(1.2), 2, 3},
         {{0.4, 1.0}},
         100},
        {"one segment without a pair", {ts(0), 1, 2, ts(2.4)}, {{0, 2.4}}, 3000},
        {"no timestamps: the whole window", {1, 2, 3}, {{0, 30.0}}, 3000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const WindowSplit split = splitWindow(row.tokens, v, 3000);
        ASSERT_EQ(split.segments.size(), row.times.size());
        for (std::size_t i = 0; i < row.times.size(); ++i) {
            EXPECT_NEAR(split.segments[i].start, row.times[i].first, 1e-9);
            EXPECT_NEAR(split.segments[i].end, row.times[i].second, 1e-9);
        }
        EXPECT_EQ(split.advanceFrames, row.advance);
    }
}

TEST(VoiceActivity, LongAudioIsCutInPausesAndSilentChunksAreDropped) {
    constexpr int kRate = 16000;
    // 20 s of "speech", a pause at 20-20.6 s, speech to 45 s, then 25 s of near silence.
    std::vector<float> samples(static_cast<std::size_t>(70 * kRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const bool speech = (t < 20.0) || (t >= 20.6 && t < 45.0);
        const double noise = 0.0005 * std::sin(static_cast<double>(i) * 1.7);
        // The slow factor moves between 0.2 and 1.0, so the tone's peaks stay at 0.06 or more
        // against noise of 0.0005, and the speech contains no pause besides the intended one.
        samples[i] = static_cast<float>(
            noise +
            (speech ? 0.3 * std::sin(t * 2 * M_PI * 220) * (0.6 + 0.4 * std::sin(t * 9)) : 0.0));
    }
    const int64_t maxChunk = 30 * kRate;
    const auto chunks = voiceActivityChunks(samples, maxChunk);
    // The limit alone would allow a first cut at 30 s, in the middle of speech; the cut must fall
    // in the pause instead. The second chunk can then reach 50.6 s at most, and the silence after
    // it gives no third chunk.
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].begin, 0);
    EXPECT_GE(chunks[0].end, static_cast<int64_t>(20.0 * kRate));
    EXPECT_LE(chunks[0].end, static_cast<int64_t>(20.6 * kRate));
    EXPECT_EQ(chunks[1].begin, chunks[0].end);
    EXPECT_LE(chunks[1].end - chunks[1].begin, maxChunk);

    // Audio that fits one window stays whole, even if it is quiet.
    const std::vector<float> quiet(kRate, 0.0f);
    ASSERT_EQ(voiceActivityChunks(quiet, maxChunk).size(), 1u);
    EXPECT_TRUE(voiceActivityChunks({}, maxChunk).empty());
}
