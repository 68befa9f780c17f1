/*
 * Runs computeLogMel on fixture and synthetic audio and checks the numbers it returns. The first
 * test compares it value by value with stored reference arrays, once with an 80-bank and once with
 * a 128-bank model file. The second needs no reference: it checks rules that hold for any input,
 * namely the frame count, the silence floor, the dynamic range and independence from the thread
 * count.
 */
#include "whisper/LogMel.h"
#include "Fixtures.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace vesk::whisper;

namespace {

double maxDifference(const LogMel& mel, const fixtures::RefArray& ref) {
    // Reads mel.data by the reference's index without a bounds check, so callers must first assert
    // that both dimensions match, as the test below does.
    double worst = 0;
    for (size_t i = 0; i < ref.values.size(); ++i)
        worst = std::max(worst, std::abs(double(mel.data[i]) - double(ref.values[i])));
    return worst;
}

} // namespace

// 80 and 128 mel filter banks on the same speech-like signal, against numpy's float64 FFT.
TEST(LogMel, MatchesTheReferenceFrontEnd) {
    const auto samples = fixtures::readSamples(fixtures::whisperFile("signal.f32"));
    ASSERT_GT(samples.size(), 16000u);
    for (const char* name : {"f32", "v3-f16"}) {
        SCOPED_TRACE(name);
        auto model = ModelFile::open(fixtures::whisperFile(std::string("model-") + name + ".bin"));
        ASSERT_TRUE(model) << model.error().message;
        const auto ref =
            fixtures::readRef(fixtures::whisperFile(std::string("ref-") + name + "/mel.ref"));
        ASSERT_EQ(ref.dims.size(), 2u);

        const LogMel mel = computeLogMel(samples, model.value()->melFilters(), 2);
        ASSERT_EQ(mel.n_mel, ref.dims[0]);
        ASSERT_EQ(mel.n_frames, ref.dims[1]);
        // The 480000 added samples are 30 s at 16 kHz and a frame starts every 160 samples, so
        // each file yields a full window of frames beyond its own audio.
        EXPECT_EQ(mel.n_frames, int32_t((samples.size() + 480000) / 160));
        const double difference = maxDifference(mel, ref);
        EXPECT_LT(difference, 1e-4);
        RecordProperty(std::string("max_difference_") + name, std::to_string(difference));
    }
}

TEST(LogMel, FrameCountSilenceAndThreadsAgree) {
    auto model = ModelFile::open(fixtures::whisperFile("model-q8_0.bin"));
    ASSERT_TRUE(model) << model.error().message;
    const MelFilters& filters = model.value()->melFilters();

    // Silence has no maximum to lean on: everything sits at the floor, log10(1e-10).
    const LogMel silent = computeLogMel({}, filters, 1);
    EXPECT_EQ(silent.n_frames, kWindowFrames);
    for (float v : silent.data)
        ASSERT_FLOAT_EQ(v, (-10.0f + 4.0f) / 4.0f);

    // 12 s is long enough to be split over threads.
    for (size_t length : {159u, 160u, 16000u, 192000u}) {
        std::vector<float> samples(length);
        for (size_t i = 0; i < length; ++i)
            samples[i] = float(std::sin(0.05 * double(i)) * 0.5);
        const LogMel mel = computeLogMel(samples, filters, 2);
        // The division drops a partial hop: 159 samples give 3000 frames, 160 give 3001 and 192000
        // give 4200.
        EXPECT_EQ(mel.n_frames, int32_t((length + 480000) / 160)) << length;
        // Nothing lies more than 8 decades (2.0 after scaling) below the loudest value.
        const auto [low, high] = std::minmax_element(mel.data.begin(), mel.data.end());
        EXPECT_LE(*high - *low, 2.0f + 1e-6f) << length;
        if (length == 192000u) {
            EXPECT_EQ(mel.data, computeLogMel(samples, filters, 1).data);
        }
    }
}
