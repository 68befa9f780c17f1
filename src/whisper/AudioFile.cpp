/*
 * Decodes an audio file through libsndfile and brings it to the sample rate the models expect.
 * readAudio16k checks the header's channel count and rate first, because readMono sizes its block
 * from the channel count and the resampler's output is sized from the rate. The mono samples then
 * go through soxr in one call, unless the rate already matches. Each failure comes back as an
 * Error naming the path.
 */
#include "whisper/AudioFile.h"

#include "whisper/LogMel.h"

#include <sndfile.h>
#include <soxr.h>

#include <cmath>
#include <memory>

namespace whisper {

namespace {

// Reads the whole file as mono floats in blocks, so a header that lies about its length or
// channel count cannot make us allocate more than the data that is really there. Samples that
// are not finite (float files can hold anything) become silence.
bool readMono(SNDFILE* file, int channels, std::vector<float>& mono) {
    constexpr sf_count_t kBlockFrames = 16384;
    // The caller limits channels to 256, so this block is at most 16384 * 256 floats, 16 MiB.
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
            // Testing the sum is enough: one NaN or infinite channel makes the sum non-finite,
            // which silences the whole frame.
            mono.push_back(std::isfinite(sum) ? sum / static_cast<float>(channels) : 0.0f);
        }
        if (frames < kBlockFrames)
            break;
    }
    // A short read ends the loop both at the end of the data and on a decoding error; only the
    // error state tells them apart.
    return sf_error(file) == SF_ERR_NO_ERROR;
}

} // namespace

Result<std::vector<float>> readAudio16k(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* raw = sf_open(path.c_str(), SFM_READ, &info);
    if (!raw) {
        return Error{Error::Kind::CannotOpen,
                     "audio file " + path.string() + ": " + sf_strerror(nullptr)};
    }
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(raw, sf_close);
    if (info.channels < 1 || info.channels > 256 || info.samplerate < 1000 ||
        info.samplerate > 768000) {
        return Error{Error::Kind::Corrupt,
                     "audio file " + path.string() + ": unsupported channel count or rate"};
    }
    std::vector<float> mono;
    if (!readMono(file.get(), info.channels, mono)) {
        return Error{Error::Kind::Corrupt,
                     "audio file " + path.string() + ": " + sf_strerror(file.get())};
    }
    if (info.samplerate == kSampleRate || mono.empty())
        return mono;

    // Multiplying before dividing keeps the fraction: 44100 samples at 44100 Hz give 16000, plus
    // 16 spare for rounding. The resize below trims to what soxr produced.
    std::vector<float> out(mono.size() * kSampleRate / static_cast<std::size_t>(info.samplerate) +
                           16);
    std::size_t produced = 0;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_error_t error =
        soxr_oneshot(info.samplerate, kSampleRate, 1, mono.data(), mono.size(), nullptr, out.data(),
                     out.size(), &produced, &io, &quality, nullptr);
    if (error)
        return Error{Error::Kind::Other, "audio file " + path.string() + ": resampling failed"};
    out.resize(produced);
    return out;
}

} // namespace whisper
