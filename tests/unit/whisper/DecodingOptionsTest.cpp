#include "whisper/DecodingOptions.h"

#include <functional>
#include <gtest/gtest.h>

using namespace whisper;

TEST(DecodingOptions, DictationDefaultsAreValidAndBadValuesAreNamed) {
    EXPECT_EQ(validate(DecodingOptions{}), "");
    struct Row {
        std::function<void(DecodingOptions&)> change;
        const char* message;
    };
    const Row rows[] = {
        {[](auto& o) { o.language = "xx"; }, "unknown language code \"xx\""},
        {[](auto& o) {
             o.languageCandidates = {"en", "EN"};
         },
         "among the detection candidates"},
        {[](auto& o) { o.temperature = -0.1; }, "temperature"},
        {[](auto& o) { o.topK = 0; }, "top-k"},
        {[](auto& o) { o.sampleLength = 0; }, "sample length"},
        {[](auto& o) { o.wordTimestamps = true; }, "word timestamps"},
        {[](auto& o) {
             o.clipTimestamps = {1.0, -2.0};
         },
         "clip timestamps"},
        {[](auto& o) { o.concurrentWorkerCount = 0; }, "worker count"},
        {[](auto& o) { o.audioContext = 1501; }, "audio context"},
    };
    for (const Row& row : rows) {
        DecodingOptions options;
        row.change(options);
        EXPECT_NE(validate(options).find(row.message), std::string::npos) << row.message;
    }
}
