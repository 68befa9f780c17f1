/*
 * Writes small WAV files with libsndfile and reads them back through the reader under test, which
 * answers with mono samples at 16 kHz or with a detail text saying what failed. The cases cover
 * input that needs no conversion, input that needs both mixing and resampling, float values that
 * are not finite, and files that cannot be read. They share a fixture whose temporary folder is
 * new for each test.
 */
#include "audio/AudioFileReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vesk {
namespace {

// Writes interleaved float frames as a WAV file of the given format.
void writeWav(const QString& path, int rate, int channels, int format,
              const std::vector<float>& frames) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | format;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // The call counts frames, not single values: 16000 interleaved stereo values are 8000 frames.
    sf_writef_float(file, frames.data(), static_cast<sf_count_t>(frames.size()) / channels);
    sf_close(file);
}

float peak(const std::vector<float>& samples) {
    float result = 0;
    for (const float v : samples)
        result = std::max(result, std::abs(v));
    return result;
}

class AudioFileReaderTest : public ::testing::Test {
  protected:
    QTemporaryDir dir_;
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
};

TEST_F(AudioFileReaderTest, ReadsSixteenKilohertzMonoAsItIs) {
    std::vector<float> tone(16000);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440 * i / 16000.0));
    writeWav(path("mono.wav"), 16000, 1, SF_FORMAT_PCM_16, tone);
    const auto audio = AudioFileReader::readMono16k(path("mono.wav"));
    ASSERT_TRUE(audio.ok()) << audio.detail.toStdString();
    ASSERT_EQ(audio.samples.size(), tone.size());
    // Steps of 97 sample the tone at varying phases. The tolerance is two steps of a 16-bit sample
    // (2/32768), enough for rounding on the way in and out.
    for (std::size_t i = 0; i < tone.size(); i += 97)
        ASSERT_NEAR(audio.samples[i], tone[i], 1.0 / 16384) << i;
}

// 8 kHz stereo with the tone on the left only: channels averaged (half the amplitude), the rate
// doubled.
TEST_F(AudioFileReaderTest, AveragesChannelsAndResamples) {
    std::vector<float> frames(2 * 8000);
    for (std::size_t i = 0; i < 8000; ++i)
        frames[2 * i] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440 * i / 8000.0));
    writeWav(path("stereo.wav"), 8000, 2, SF_FORMAT_PCM_16, frames);
    const auto audio = AudioFileReader::readMono16k(path("stereo.wav"));
    ASSERT_TRUE(audio.ok()) << audio.detail.toStdString();
    // 8000 frames at 8 kHz last one second, hence about 16000 samples at 16 kHz; 40 samples of
    // slack (2.5 ms) allow for the resampler's edges.
    EXPECT_NEAR(static_cast<double>(audio.samples.size()), 16000.0, 40.0);
    // The left channel peaks at 0.5 and the right is zero, so their average peaks at 0.25.
    EXPECT_NEAR(peak(audio.samples), 0.25f, 0.02f);
}

// A float file may hold anything: what is not a number becomes silence, not a poisoned
// recogniser input.
TEST_F(AudioFileReaderTest, SilencesSamplesThatAreNotFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Float format is needed here, as PCM has no way to store NaN or infinity. 0.25 is exact in
    // binary, so the comparison below can be exact too.
    writeWav(path("float.wav"), 16000, 1, SF_FORMAT_FLOAT, {0.25f, nan, inf, -0.25f});
    const auto audio = AudioFileReader::readMono16k(path("float.wav"));
    ASSERT_TRUE(audio.ok()) << audio.detail.toStdString();
    EXPECT_EQ(audio.samples, (std::vector<float>{0.25f, 0.0f, 0.0f, -0.25f}));
}

TEST_F(AudioFileReaderTest, MissingOrBrokenFilesFailWithTheirPath) {
    QFile garbage(path("garbage.wav"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("RIFF\x10\x00\x00\x00WAVEfmt not really");
    garbage.close();
    // The first name was never created. In both cases the detail has to name the file.
    for (const char* name : {"none.wav", "garbage.wav"}) {
        const auto audio = AudioFileReader::readMono16k(path(name));
        EXPECT_FALSE(audio.ok()) << name;
        EXPECT_TRUE(audio.samples.empty()) << name;
        EXPECT_TRUE(audio.detail.contains(path(name))) << audio.detail.toStdString();
    }
}

} // namespace
} // namespace vesk
