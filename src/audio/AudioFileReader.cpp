/*
 * Loads an audio file as mono samples at kSampleRate. libsndfile decodes it, readMono() averages
 * the channels block by block, and soxr converts the rate when it differs. A failure comes back as
 * a fresh Audio that carries the kind of failure and a text with the path, so samples read before
 * it are dropped.
 */
#include "audio/AudioFileReader.h"

#include <QFile>

#include <sndfile.h>
#include <soxr.h>

#include <cmath>
#include <memory>

namespace vesk {

namespace {

// Reads the whole file as mono floats in blocks, so a header that lies about its length or
// channel count cannot make us allocate more than the data that is really there. Samples that
// are not finite (float files can hold anything) become silence.
bool readMono(SNDFILE* file, int channels, std::vector<float>& mono) {
    constexpr sf_count_t kBlockFrames = 16384;
    std::vector<float> block(static_cast<std::size_t>(kBlockFrames) *
                             static_cast<std::size_t>(channels));
    for (;;) {
        const sf_count_t frames = sf_readf_float(file, block.data(), kBlockFrames);
        if (frames < 0)
            return false;
        for (sf_count_t f = 0; f < frames; ++f) {
            float sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += block[static_cast<std::size_t>(f * channels + c)];
            // One NaN or infinite channel makes the whole sum not finite, so a single test covers
            // the frame. Stereo values 0.5 and 0.1 give 0.3.
            mono.push_back(std::isfinite(sum) ? sum / static_cast<float>(channels) : 0.0f);
        }
        // A short block is the last one: 40000 frames arrive as 16384, 16384 and 7232. An error
        // can also cut a block short, hence the sf_error() test after the loop.
        if (frames < kBlockFrames)
            break;
    }
    return sf_error(file) == SF_ERR_NO_ERROR;
}

AudioFileReader::Audio failed(AudioFileReader::Failure failure, const QString& path,
                              const QString& detail) {
    AudioFileReader::Audio audio;
    audio.failure = failure;
    audio.detail = QStringLiteral("audio file %1: %2").arg(path, detail);
    return audio;
}

} // namespace

AudioFileReader::Audio AudioFileReader::readMono16k(const QString& path) {
    SF_INFO info{};
    SNDFILE* raw = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!raw)
        return failed(Failure::cannotOpen, path, QString::fromUtf8(sf_strerror(nullptr)));
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(raw, sf_close);
    // Checked before readMono() sizes its block by the channel count: at 256 channels that is
    // 16384 * 256 floats, or 16 MiB.
    if (info.channels < 1 || info.channels > 256 || info.samplerate < 1000 ||
        info.samplerate > 768000)
        return failed(Failure::corrupt, path, QStringLiteral("unsupported channel count or rate"));
    Audio audio;
    if (!readMono(file.get(), info.channels, audio.samples))
        return failed(Failure::corrupt, path, QString::fromUtf8(sf_strerror(file.get())));
    // A file without samples is not a failure; it comes back empty and skips the resampler.
    if (info.samplerate == kSampleRate || audio.samples.empty())
        return audio;

    const std::vector<float>& mono = audio.samples;
    // Multiplying before dividing keeps the ratio from being cut to a whole number. With a
    // kSampleRate of 16000, 1000 samples at 44100 Hz give 362, rounded down from 362.8, and the 16
    // extra leave room for the rounding.
    std::vector<float> out(mono.size() * kSampleRate / static_cast<std::size_t>(info.samplerate) +
                           16);
    std::size_t produced = 0;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_error_t error =
        soxr_oneshot(info.samplerate, kSampleRate, 1, mono.data(), mono.size(), nullptr, out.data(),
                     out.size(), &produced, &io, &quality, nullptr);
    if (error)
        return failed(Failure::conversion, path, QStringLiteral("resampling failed"));
    out.resize(produced);
    audio.samples = std::move(out);
    return audio;
}

} // namespace vesk
