/*
 * Writes 16-bit WAV files through the writer under test and reads them back with libsndfile. One
 * test follows a file from open through several writes to close and looks at it on disk midway;
 * the other covers opens that must be refused and leave the disk as it was.
 */
#include "audio/WavWriter.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sndfile.h>

using namespace vesk;

namespace {

// Fills info from the header and gives -1 for a file that libsndfile cannot open, which no
// expected count equals.
sf_count_t framesIn(const QString& path, SF_INFO* info) {
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, info);
    if (!file)
        return -1;
    sf_close(file);
    return info->frames;
}

TEST(WavWriterTest, HeaderIsCurrentAfterEveryWriteAndFinalAfterClose) {
    const QString path = QDir(testenv::root()).filePath("writer.wav");
    const std::vector<std::int16_t> stereoBuffer(2048 * 2, 1234);
    {
        WavWriter writer;
        ASSERT_TRUE(writer.open(path, {44100, 2}));
        ASSERT_TRUE(writer.write(stereoBuffer));
        ASSERT_TRUE(writer.write(stereoBuffer));
        // Three samples are one and a half stereo frames. The write is refused whole, as the count
        // of exactly two buffers below confirms.
        EXPECT_FALSE(writer.write(std::vector<std::int16_t>(3, 0))) << "half a frame";

        // What is on disk now is what a crash would leave behind: it must read as two buffers.
        const QString cutOff = QDir(testenv::root()).filePath("cut-off.wav");
        ASSERT_TRUE(QFile::copy(path, cutOff));
        SF_INFO info{};
        EXPECT_EQ(framesIn(cutOff, &info), 2 * 2048);
        EXPECT_EQ(info.samplerate, 44100);

        ASSERT_TRUE(writer.write(stereoBuffer));
        writer.close();
        EXPECT_FALSE(writer.isOpen());
    }
    // Three buffers of 2048 frames, with two channels of two bytes each, are 24576 bytes of
    // samples, so the whole file is 24620 bytes.
    SF_INFO info{};
    EXPECT_EQ(framesIn(path, &info), 3 * 2048);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // A canonical 44-byte header followed by the samples, nothing else.
    EXPECT_EQ(QFileInfo(path).size(), 44 + 3 * 2048 * 2 * 2);
}

TEST(WavWriterTest, NeverOpensOverAnExistingFileOrWithoutAFormat) {
    const QString path = QDir(testenv::root()).filePath("existing.wav");
    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();

    WavWriter writer;
    EXPECT_FALSE(writer.open(path, {16000, 1}));
    // A rate of zero is refused before any file is created.
    EXPECT_FALSE(writer.open(QDir(testenv::root()).filePath("none.wav"), {0, 1}));
    // Both opens failed, so there is no file to write to.
    EXPECT_FALSE(writer.write(std::vector<std::int16_t>(4, 0)));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "keep me");
    EXPECT_FALSE(QFile::exists(QDir(testenv::root()).filePath("none.wav")));
}

} // namespace
