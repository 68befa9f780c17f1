/*
 * Checks that audio files come back as 16 kHz mono samples, against a stored reference and against
 * a stereo file written on the spot, and that a missing file gives an error.
 */
#include "whisper/AudioFile.h"
#include "Fixtures.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <sndfile.h>

using namespace whisper;

TEST(AudioFile, ReadsWavAsSixteenKilohertzMono) {
    const auto expected = fixtures::readSamples(fixtures::whisperFile("signal.f32"));
    const auto read = readAudio16k(fixtures::whisperFile("signal.wav"));
    ASSERT_TRUE(read) << read.error().message;
    ASSERT_EQ(read.value().size(), expected.size());
    // Every 97th sample is compared, to within 1/16384, which is two steps of 16-bit audio.
    for (std::size_t i = 0; i < expected.size(); i += 97)
        ASSERT_NEAR(read.value()[i], expected[i], 1.0 / 16384) << i;

    // 8 kHz stereo: channels averaged, rate doubled.
    QTemporaryDir dir;
    const std::string path = dir.filePath("stereo.wav").toStdString();
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<float> frames(2 * 8000);
    // The left channel peaks at 0.5 and the right is silent, so the average must peak near 0.25.
    // One second at 8 kHz should become about 16000 samples, with 40 to spare for the resampler's
    // edges.
    for (std::size_t i = 0; i < 8000; ++i) {
        frames[2 * i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440 * i / 8000.0));
        frames[2 * i + 1] = 0.0f;
    }
    // Counts frames, not values: 8000 frames are the 16000 floats in the buffer.
    sf_writef_float(file, frames.data(), 8000);
    sf_close(file);
    const auto resampled = readAudio16k(path);
    ASSERT_TRUE(resampled) << resampled.error().message;
    EXPECT_NEAR(static_cast<double>(resampled.value().size()), 16000.0, 40.0);
    float peak = 0;
    for (float v : resampled.value())
        peak = std::max(peak, std::abs(v));
    EXPECT_NEAR(peak, 0.25f, 0.02f);

    const auto missing = readAudio16k(dir.filePath("none.wav").toStdString());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, Error::Kind::CannotOpen);
}
