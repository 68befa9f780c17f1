#include "platform/linux/SpeechAudioReader.h"

#include <QCoreApplication>
#include <QFile>

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace vesk {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("SpeechAudioReader", text);
}

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

// Reads the whole file as mono floats in blocks, so a header that lies about its length cannot
// make us allocate more than the data that is really there.
bool readMono(SNDFILE* file, int channels, std::vector<float>& mono) {
    constexpr sf_count_t kBlockFrames = 16384;
    std::vector<float> block(static_cast<size_t>(kBlockFrames) * channels);
    for (;;) {
        const sf_count_t frames = sf_readf_float(file, block.data(), kBlockFrames);
        if (frames < 0)
            return false;
        if (frames == 0)
            break;
        for (sf_count_t f = 0; f < frames; ++f) {
            float sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += block[static_cast<size_t>(f * channels + c)];
            mono.push_back(sum / static_cast<float>(channels));
        }
        if (frames < kBlockFrames)
            break;
    }
    return sf_error(file) == SF_ERR_NO_ERROR;
}

} // namespace

SpeechAudioReader::Audio SpeechAudioReader::readMono16k(const QString& path) {
    Audio audio;
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> file(
        sf_open(QFile::encodeName(path).constData(), SFM_READ, &info));
    if (!file) {
        audio.error = tr("The recording could not be read (%1).")
                          .arg(QString::fromLocal8Bit(sf_strerror(nullptr)));
        return audio;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        audio.error = tr("The recording has no audio channels.");
        return audio;
    }

    std::vector<float> mono;
    if (!readMono(file.get(), info.channels, mono)) {
        audio.error = tr("The recording is damaged (%1).")
                          .arg(QString::fromLocal8Bit(sf_strerror(file.get())));
        return audio;
    }

    std::vector<float> resampled;
    if (info.samplerate == kSampleRate || mono.empty()) {
        resampled = std::move(mono);
    } else {
        const double ratio = static_cast<double>(kSampleRate) / info.samplerate;
        resampled.resize(static_cast<size_t>(std::ceil(mono.size() * ratio)) + 16);
        size_t produced = 0;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        const soxr_error_t error =
            soxr_oneshot(info.samplerate, kSampleRate, 1, mono.data(), mono.size(), nullptr,
                         resampled.data(), resampled.size(), &produced, &io, &quality, nullptr);
        if (error) {
            audio.error = tr("The recording could not be converted (%1).").arg(error);
            return audio;
        }
        resampled.resize(produced);
    }

    audio.samples.reserve(resampled.size());
    for (const float sample : resampled) {
        // Float files can hold anything; NaN and infinities become silence, not noise.
        const float finite = std::isfinite(sample) ? sample : 0.0f;
        const float scaled = std::clamp(finite, -1.0f, 1.0f) * 32767.0f;
        audio.samples.push_back(static_cast<std::int16_t>(std::lrint(scaled)));
    }
    return audio;
}

} // namespace vesk
