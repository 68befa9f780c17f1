/*
 * Runs whole transcriptions on small model files and checks what a caller sees: cancellation,
 * language choice, segment times, errors and fitted windows. The tests load a model through
 * pipeline(), feed it the shared signal() and start from the short options of quick(). The weights
 * are random, so tests compare runs with each other or check limits and statistics, not the text.
 * One test rewrites a model's bytes in memory to make its arithmetic fail.
 */
#include "Fixtures.h"
#include "whisper/Float16.h"
#include "whisper/WhisperPipeline.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace vesk::whisper;

namespace {

// Records a failure and returns null when the model can't be loaded, so a test must ASSERT the
// pointer before using it.
std::shared_ptr<const WhisperPipeline> pipeline(const char* model, int threads = 2) {
    auto loaded = WhisperPipeline::load(fixtures::whisperFile(model), threads);
    EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().message);
    return loaded ? loaded.value() : nullptr;
}

const std::vector<float>& signal() {
    // Read from disk at the first call and then shared by the tests, which get it by const
    // reference.
    static const std::vector<float> samples =
        fixtures::readSamples(fixtures::whisperFile("signal.f32"));
    return samples;
}

// Short windows keep the random-weight model's babble brief.
DecodingOptions quick() {
    DecodingOptions o;
    o.sampleLength = 12;
    // No second attempt at a higher temperature: random text would often fail the thresholds and
    // be decoded again.
    o.temperatureFallbackCount = 0;
    return o;
}

std::vector<std::byte> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::byte> bytes(chars.size());
    std::memcpy(bytes.data(), chars.data(), chars.size());
    return bytes;
}

// Sets every value of the tensors `chosen` picks to `value`, in the bytes of a model file of f32
// and f16 tensors. Walks the file's layout: header, mel filters, tokens, then each tensor's
// header and data.
void overwriteTensors(std::vector<std::byte>& bytes,
                      const std::function<bool(const std::string&)>& chosen, float value) {
    // Parsed for the names, types and sizes of the tensors; their offsets in the file are worked
    // out below. ASSERT_TRUE returns without a value, so this function has to be void.
    const auto file = ModelFile::fromBytes(bytes);
    ASSERT_TRUE(file);
    // Copied out with memcpy because the names and tokens before a field have arbitrary lengths,
    // so it needn't be aligned.
    auto i32 = [&](std::size_t at) {
        int32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return static_cast<std::size_t>(v);
    };
    // Skips a header of 4 + 44 = 48 bytes.
    std::size_t at = 4 + 11 * 4;
    // Two dimensions of 4 bytes each, then their product in floats: 80 by 201 would take 8 + 64320
    // bytes.
    at += 8 + i32(at) * i32(at + 4) * 4;
    const std::size_t tokens = i32(at);
    at += 4;
    for (std::size_t t = 0; t < tokens; ++t)
        at += 4 + i32(at);
    const uint16_t half = floatToHalf(value);
    for (const TensorView& tensor : file.value()->tensors()) {
        // Three 4-byte fields, the first giving the number of dimensions and the second the length
        // of the name, then the dimensions and the name itself. Two dimensions and a name of 30
        // characters make 12 + 8 + 30 = 50 bytes.
        at += 12 + 4 * i32(at) + i32(at + 4);
        // Values are written one by one at a fixed width of 4 or 2 bytes, which the blocks of
        // quantized types don't allow.
        ASSERT_TRUE(tensor.type == TensorType::F32 || tensor.type == TensorType::F16);
        if (chosen(tensor.name)) {
            const std::size_t width = tensor.type == TensorType::F32 ? 4 : 2;
            for (std::size_t v = 0; v < tensor.bytes / width; ++v)
                std::memcpy(bytes.data() + at + v * width,
                            width == 4 ? static_cast<const void*>(&value) : &half, width);
        }
        at += tensor.bytes;
    }
    // Ending exactly at the last byte shows that the walk followed the layout and the values went
    // into the tensors meant.
    ASSERT_EQ(at, bytes.size());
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
        // Says yes from call number allowed + 1 on. With 4 allowed, calls 1 to 4 let the work go
        // on, the fifth stops it, and the count must stay at 5.
        const auto result = p->transcribe(signal(), quick(), [&] { return ++calls > allowed; });
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, Error::Kind::Cancelled);
        EXPECT_EQ(calls, allowed + 1); // no work after the first "yes"
    }
    int calls = 0;
    // The count never falls below zero, so this run is never cancelled and only counts the
    // questions. More than 4 of them means that the last case above does stop a run before its
    // end.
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
    // Two empty results would be equal too and prove nothing.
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
        // Detection runs only for the rows that force no language.
        o.detectLanguage = !row.language;
        TuningOptions tuning;
        tuning.languageCandidates = row.candidates;
        TranscriptionStats stats;
        ASSERT_TRUE(p->transcribe(signal(), o, {}, &stats, tuning));
        // With random weights either candidate may win, so the row accepts both; what matters is
        // that no language outside the list is chosen.
        EXPECT_NE(std::find(row.expected.begin(), row.expected.end(), stats.language),
                  row.expected.end())
            << stats.language;
    }
    TranscriptionStats stats;
    ASSERT_TRUE(english->transcribe(signal(), quick(), {}, &stats));
    EXPECT_EQ(stats.language, "en");

    // An English-only model must refuse another language as a bad argument, not quietly transcribe
    // in English.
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
    // Starts at the clip's own beginning, so the first segment may not lie before 0.5 s.
    double previous = 0.5;
    // In seconds, at 16000 samples each.
    const double length = static_cast<double>(signal().size()) / 16000.0;
    for (const SegmentResult& s : result.value()) {
        // Compared with the start of the segment before, not its end: equal starts and overlaps
        // pass, going back doesn't. The small slack allows for rounding.
        EXPECT_GE(s.start, previous - 1e-9);
        EXPECT_GE(s.end, s.start);
        EXPECT_LE(s.end, length);
        EXPECT_FALSE(s.language.empty());
        previous = s.start;
    }
}

// Values that are not numbers must end the transcription with a clear error before they reach the
// sampler's sort or the decoding rules' comparisons, wherever in the model they come from.
TEST(Pipeline, AModelThatComputesValuesThatAreNotNumbersIsRefused) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Row {
        const char* name;
        std::function<bool(const std::string&)> chosen;
        float value;
    };
    const Row rows[] = {
        {"every weight", [](const std::string&) { return true; }, kNaN},
        {"the encoder's first convolution",
         [](const std::string& name) { return name == "encoder.conv1.weight"; }, kNaN},
        {"the token embedding",
         [](const std::string& name) { return name == "decoder.token_embedding.weight"; }, kInf},
    };
    // Read once; each row changes a copy, so the rows don't add up.
    const std::vector<std::byte> original = fileBytes(fixtures::whisperFile("model-f16.bin"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::byte> bytes = original;
        overwriteTensors(bytes, row.chosen, row.value);
        // Parsed again from the changed bytes, since the parse inside overwriteTensors() came
        // before the writes.
        auto file = ModelFile::fromBytes(bytes);
        ASSERT_TRUE(file);
        auto model = WhisperModel::fromFile(file.value());
        // Loading accepts such weights, so the refusal has to come from the transcription.
        ASSERT_TRUE(model);
        const WhisperPipeline pipeline(model.value(), 2);
        DecodingOptions options = quick();
        options.temperatureFallbackCount = 2; // sampling above temperature 0 sorts the logits
        const auto result = pipeline.transcribe(signal(), options);
        ASSERT_FALSE(result);
        // The fault is put on the model, not on the caller's options.
        EXPECT_EQ(result.error().kind, Error::Kind::Corrupt);
        EXPECT_NE(result.error().message.find("not numbers"), std::string::npos)
            << result.error().message;
    }
}

namespace {

std::vector<int> tokensOf(const std::vector<SegmentResult>& segments) {
    std::vector<int> tokens;
    for (const SegmentResult& segment : segments)
        tokens.insert(tokens.end(), segment.tokens.begin(), segment.tokens.end());
    return tokens;
}

} // namespace

TEST(Pipeline, AFittedWindowIsEncodedShorterAndGivenUpWhenItsTextFailsTheThresholds) {
    const auto p = pipeline("model-f16.bin");
    ASSERT_TRUE(p);
    DecodingOptions whole = quick();
    // Fixed, so that the runs compared below can't differ by a detected language.
    whole.language = "en";
    whole.detectLanguage = false;
    TranscriptionStats wholeStats;
    const auto reference = p->transcribe(signal(), whole, {}, &wholeStats);
    ASSERT_TRUE(reference);
    // A whole window of 30 s has 1500 positions, 50 for each second.
    EXPECT_EQ(wholeStats.audioPositions, 1500);
    EXPECT_FALSE(wholeStats.fittedWindowGivenUp);

    // Passing every text: the 3.7 s signal and 3 s to spare fit in 335 positions.
    DecodingOptions lenient = whole;
    lenient.fittedWindowMargin = 3.0;
    // Limits out of reach: no real log probability falls below the one, no compression ratio
    // exceeds the other, so the fitted window's text is kept.
    lenient.logProbThreshold = -1e9;
    lenient.compressionRatioThreshold = 1e9;
    lenient.firstTokenLogProbThreshold = -1e9;
    TranscriptionStats fittedStats;
    ASSERT_TRUE(p->transcribe(signal(), lenient, {}, &fittedStats));
    // 3.7 s + 3 s = 6.7 s, at 50 positions a second: 335.
    EXPECT_EQ(fittedStats.audioPositions, 335);
    EXPECT_FALSE(fittedStats.fittedWindowGivenUp);

    // Random weights fail the usual thresholds: the whole window decodes it, as without fitting.
    DecodingOptions strict = whole;
    // Same margin as above but the default thresholds, so only these decide that the fitted window
    // is given up.
    strict.fittedWindowMargin = 3.0;
    TranscriptionStats retriedStats;
    const auto retried = p->transcribe(signal(), strict, {}, &retriedStats);
    ASSERT_TRUE(retried);
    EXPECT_TRUE(retriedStats.fittedWindowGivenUp);
    EXPECT_EQ(retriedStats.audioPositions, 1500);
    // The abandoned attempt must leave no trace: the tokens are those of the run that never tried
    // to fit.
    EXPECT_EQ(tokensOf(retried.value()), tokensOf(reference.value()));

    // Audio as long as a window gains nothing from fitting.
    std::vector<float> thirtySeconds(30 * 16000, 0.0f);
    // The signal followed by silence up to 480000 samples.
    std::copy(signal().begin(), signal().end(), thirtySeconds.begin());
    TranscriptionStats longStats;
    ASSERT_TRUE(p->transcribe(thirtySeconds, lenient, {}, &longStats));
    // The lenient thresholds would have kept a fitted window, so 1500 here comes from the length
    // of the audio: with the margin it would need 33 s, more than a window holds.
    EXPECT_EQ(longStats.audioPositions, 1500);
}
