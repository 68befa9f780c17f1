#include "Fixtures.h"
#include "whisper/Decoder.h"
#include "whisper/Encoder.h"
#include "whisper/LogMel.h"
#include "whisper/WhisperModel.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace vesk::whisper;

namespace {

// Largest difference relative to the largest magnitude of the reference.
double relativeError(const float* values, const std::vector<float>& reference) {
    double scale = 0, worst = 0;
    for (float r : reference)
        scale = std::max(scale, std::abs(double(r)));
    for (std::size_t i = 0; i < reference.size(); ++i)
        worst = std::max(worst, std::abs(double(values[i]) - double(reference[i])));
    return scale > 0 ? worst / scale : worst;
}

std::vector<int> prompt(const char* name) {
    if (std::string(name) == "en-f16")
        return {50257, 50362};
    if (std::string(name) == "v3-f16")
        return {50258, 50259, 50360, 50364};
    return {50258, 50259, 50359, 50363};
}

} // namespace

// The engine multiplies with weights converted exactly to floats (f16 and every quantized type)
// in float32 arithmetic; the reference is float64 numpy over the same dequantized weights. The
// tolerances are relative to the largest value of each output: what float32 accumulation over
// these widths gives, with room for the longer sums of wider real models.
TEST(Inference, EncoderAndDecoderMatchTheReference) {
    struct Row {
        const char* name;
        double tolerance;
    };
    // Measured: about 1e-6 for every type but q8_0, whose rows meet inputs rounded to 16 bits
    // in a decoder step (5e-5; the weights' own 8 bits lose a hundred times more).
    const Row rows[] = {{"f32", 1e-5},  {"f16", 5e-5},    {"q8_0", 2e-4},
                        {"q5_1", 1e-4}, {"q5_0", 1e-4},   {"q4_1", 1e-4},
                        {"q4_0", 1e-4}, {"en-f16", 5e-5}, {"v3-f16", 5e-5}};
    const auto samples = fixtures::readSamples(fixtures::whisperFile("signal.f32"));
    ThreadPool pool(2);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string name = row.name;
        auto model = WhisperModel::load(fixtures::whisperFile("model-" + name + ".bin"));
        ASSERT_TRUE(model) << model.error().message;
        const WhisperModel& m = *model.value();
        const LogMel mel = computeLogMel(samples, m.file().melFilters(), 2);

        const auto encoderRef =
            fixtures::readRef(fixtures::whisperFile("ref-" + name + "/encoder.ref"));
        ASSERT_EQ(encoderRef.dims.size(), 2u);
        const int positions = encoderRef.dims[0];
        Encoder encoder(m, positions, pool);
        ASSERT_TRUE(encoder.encode(mel, 0));
        const std::vector<float>& encoded = encoder.output();
        ASSERT_EQ(encoded.size(), encoderRef.values.size());
        const double encoderError = relativeError(encoded.data(), encoderRef.values);
        EXPECT_LT(encoderError, row.tolerance);

        // One token at a time, so every position after the first reads the key/value cache.
        const auto logitsRef =
            fixtures::readRef(fixtures::whisperFile("ref-" + name + "/logits.ref"));
        const std::vector<int> tokens = prompt(row.name);
        ASSERT_EQ(logitsRef.dims[0], int(tokens.size()));
        const auto vocab = static_cast<std::size_t>(logitsRef.dims[1]);
        Decoder decoder(m, positions, pool);
        decoder.listen(encoded);
        double logitsError = 0;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const auto logits = decoder.step(std::span<const int>(&tokens[i], 1));
            ASSERT_TRUE(logits) << logits.error().message;
            const std::vector<float> expected(
                logitsRef.values.begin() + static_cast<long>(i * vocab),
                logitsRef.values.begin() + static_cast<long>((i + 1) * vocab));
            logitsError = std::max(logitsError, relativeError(logits->data(), expected));
        }
        EXPECT_LT(logitsError, row.tolerance);

        // The same prompt in one step gives the logits of its last position.
        decoder.reset();
        const auto batch = decoder.step(tokens);
        ASSERT_TRUE(batch);
        const std::vector<float> last(logitsRef.values.end() - static_cast<long>(vocab),
                                      logitsRef.values.end());
        EXPECT_LT(relativeError(batch->data(), last), row.tolerance);
        RecordProperty("encoder_error_" + name, std::to_string(encoderError));
        RecordProperty("logits_error_" + name, std::to_string(logitsError));
    }
}

// A step of many tokens (a previous text as the prompt) runs its projections as matrix products
// and its attention in blocks; a step of one token runs dot products, each thread projecting and
// attending heads of its own. Both must give the same logits.
TEST(Inference, AStepOfManyTokensAgreesWithOneTokenAtATime) {
    const auto samples = fixtures::readSamples(fixtures::whisperFile("signal.f32"));
    ThreadPool pool(2);
    // q8_0: the many-token step multiplies floats, the one-token step 16-bit inputs.
    for (const auto& [name, tolerance] : {std::pair{"f16", 1e-5}, std::pair{"q8_0", 2e-4}}) {
        SCOPED_TRACE(name);
        auto model =
            WhisperModel::load(fixtures::whisperFile(std::string("model-") + name + ".bin"));
        ASSERT_TRUE(model) << model.error().message;
        const WhisperModel& m = *model.value();
        const LogMel mel = computeLogMel(samples, m.file().melFilters(), 2);
        const int positions = static_cast<int>(m.hparams().n_audio_ctx);
        Encoder encoder(m, positions, pool);
        ASSERT_TRUE(encoder.encode(mel, 0));
        Decoder decoder(m, positions, pool);
        decoder.listen(encoder.output());

        const std::vector<int> tokens = {50361, 220,  1002, 2003,  3004,  4005, 5006,
                                         6007,  7008, 8009, 50258, 50259, 50359};
        std::vector<float> oneAtATime;
        for (const int token : tokens) {
            const auto logits = decoder.step(std::span<const int>(&token, 1));
            ASSERT_TRUE(logits) << logits.error().message;
            oneAtATime.assign(logits->begin(), logits->end());
        }
        decoder.reset();
        const auto batch = decoder.step(tokens);
        ASSERT_TRUE(batch) << batch.error().message;
        EXPECT_LT(relativeError(batch->data(), oneAtATime), tolerance);
        // And a step of a few tokens after them reads the cache the batch wrote.
        const std::vector<int> more = {100, 200, 300};
        const auto after = decoder.step(more);
        ASSERT_TRUE(after);
        const std::vector<float> fromBatch(after->begin(), after->end());
        decoder.reset();
        for (const int token : tokens)
            ASSERT_TRUE(decoder.step(std::span<const int>(&token, 1)));
        const auto stepped = decoder.step(more);
        ASSERT_TRUE(stepped);
        EXPECT_LT(
            relativeError(fromBatch.data(), std::vector<float>(stepped->begin(), stepped->end())),
            tolerance);
    }
}
