#include "Fixtures.h"
#include "whisper/WhisperPipeline.h"

#include <gtest/gtest.h>

using namespace whisper;

namespace {

std::shared_ptr<const WhisperPipeline> pipeline(const char* model, int threads = 2) {
    auto loaded = WhisperPipeline::load(fixtures::whisperFile(model), threads);
    EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().message);
    return loaded ? loaded.value() : nullptr;
}

const std::vector<float>& signal() {
    static const std::vector<float> samples =
        fixtures::readSamples(fixtures::whisperFile("signal.f32"));
    return samples;
}

// Short windows keep the random-weight model's babble brief.
DecodingOptions quick() {
    DecodingOptions o;
    o.sampleLength = 12;
    o.temperatureFallbackCount = 0;
    return o;
}

std::vector<int> allTokens(const std::vector<SegmentResult>& segments) {
    std::vector<int> tokens;
    for (const auto& s : segments)
        tokens.insert(tokens.end(), s.tokens.begin(), s.tokens.end());
    return tokens;
}

} // namespace

TEST(Pipeline, CancellationStopsTheWorkAtEachStage) {
    const auto p = pipeline("model-f16.bin");
    ASSERT_TRUE(p);
    // Cancelled before the first window, inside the encoder, and while sampling tokens.
    for (int allowed : {0, 1, 4}) {
        SCOPED_TRACE(allowed);
        int calls = 0;
        const auto result = p->transcribe(signal(), quick(), [&] { return ++calls > allowed; });
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, Error::Kind::Cancelled);
        EXPECT_EQ(calls, allowed + 1); // no work after the first "yes"
    }
    int calls = 0;
    EXPECT_TRUE(p->transcribe(signal(), quick(), [&] { return ++calls < 0; }));
    EXPECT_GT(calls, 4);
}

TEST(Pipeline, ThreadCountDoesNotChangeTheResult) {
    const auto one = pipeline("model-q8_0.bin", 1);
    ASSERT_TRUE(one);
    DecodingOptions options = quick();
    options.concurrentWorkerCount = 2; // more workers than the pipeline's own count
    const auto a = one->transcribe(signal(), quick());
    const auto b = one->transcribe(signal(), options);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(allTokens(a.value()).empty());
    EXPECT_EQ(allTokens(a.value()), allTokens(b.value()));
}

TEST(Pipeline, LanguageIsForcedRestrictedOrDetected) {
    const auto p = pipeline("model-f16.bin");
    const auto english = pipeline("model-en-f16.bin");
    ASSERT_TRUE(p && english);
    struct Row {
        const char* name;
        std::optional<std::string> language;
        std::vector<std::string> candidates;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"forced", "es", {}, {"es"}},
        {"one candidate", std::nullopt, {"sw"}, {"sw"}},
        {"two candidates", std::nullopt, {"de", "fr"}, {"de", "fr"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DecodingOptions o = quick();
        o.language = row.language;
        o.detectLanguage = !row.language;
        o.languageCandidates = row.candidates;
        TranscriptionStats stats;
        ASSERT_TRUE(p->transcribe(signal(), o, {}, &stats));
        EXPECT_NE(std::find(row.expected.begin(), row.expected.end(), stats.language),
                  row.expected.end())
            << stats.language;
    }
    TranscriptionStats stats;
    ASSERT_TRUE(english->transcribe(signal(), quick(), {}, &stats));
    EXPECT_EQ(stats.language, "en");

    DecodingOptions french = quick();
    french.language = "fr";
    const auto refused = english->transcribe(signal(), french);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, Error::Kind::BadArgument);
}

TEST(Pipeline, SegmentsAreOrderedAndInsideTheAudio) {
    const auto p = pipeline("model-f16.bin");
    ASSERT_TRUE(p);
    DecodingOptions o = quick();
    o.sampleLength = 40;
    o.clipTimestamps = {0.5}; // from 0.5 s to the end
    const auto result = p->transcribe(signal(), o);
    ASSERT_TRUE(result);
    ASSERT_FALSE(result.value().empty());
    double previous = 0.5;
    const double length = static_cast<double>(signal().size()) / 16000.0;
    for (const SegmentResult& s : result.value()) {
        EXPECT_GE(s.start, previous - 1e-9);
        EXPECT_GE(s.end, s.start);
        EXPECT_LE(s.end, length);
        EXPECT_FALSE(s.language.empty());
        previous = s.start;
    }
}
