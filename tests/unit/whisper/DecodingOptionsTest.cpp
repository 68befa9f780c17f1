/*
 * Checks that default decoding and tuning options are accepted and that each bad value is refused
 * with a message naming it. Every row of the table changes a fresh pair of defaults, and problem()
 * turns the first refusal into text to compare.
 */
#include "whisper/DecodingOptions.h"
#include "whisper/TuningOptions.h"

#include <functional>
#include <gtest/gtest.h>

#include <cmath>

using namespace vesk::whisper;

namespace {

// The message of the first refusal, or an empty string when both are accepted.
std::string problem(const DecodingOptions& options, const TuningOptions& tuning) {
    // The decoding options come first, so if both were bad only their message would be returned.
    for (const Result<void>& checked : {validate(options), validate(tuning)}) {
        if (!checked) {
            EXPECT_EQ(checked.error().kind, Error::Kind::BadArgument);
            return checked.error().message;
        }
    }
    // An empty text stands for acceptance, which is why the defaults are compared with "".
    return {};
}

} // namespace

TEST(DecodingOptions, DictationDefaultsAreValidAndBadValuesAreNamed) {
    EXPECT_EQ(problem({}, {}), "");
    struct Row {
        std::function<void(DecodingOptions&, TuningOptions&)> change;
        const char* message;
    };
    const Row rows[] = {
        {[](auto& o, auto&) { o.language = "xx"; }, "unknown language code \"xx\""},
        {[](auto&, auto& t) {
             t.languageCandidates = {"en", "EN"};
         },
         "among the detection candidates"},
        {[](auto& o, auto&) { o.temperature = -0.1; }, "temperature"},
        {[](auto& o, auto&) { o.topK = 0; }, "top-k"},
        {[](auto& o, auto&) { o.sampleLength = 0; }, "sample length"},
        {[](auto& o, auto&) { o.wordTimestamps = true; }, "word timestamps"},
        {[](auto& o, auto&) {
             o.clipTimestamps = {1.0, -2.0};
         },
         "clip timestamps"},
        {[](auto& o, auto&) { o.concurrentWorkerCount = 0; }, "worker count"},
        {[](auto& o, auto&) { o.fittedWindowMargin = -1.0; }, "fitted window's margin"},
        {[](auto& o, auto&) { o.fittedWindowMargin = std::nan(""); }, "fitted window's margin"},
        {[](auto&, auto& t) { t.audioContext = 1501; }, "audio context"},
    };
    for (const Row& row : rows) {
        // Made anew for each row, so a bad value can't carry over and hide the next one.
        DecodingOptions options;
        TuningOptions tuning;
        row.change(options, tuning);
        // Looks for a part of the message, so its wording may grow around that part. A value
        // wrongly accepted gives an empty text, in which nothing is found, and the row fails.
        EXPECT_NE(problem(options, tuning).find(row.message), std::string::npos) << row.message;
    }
}
