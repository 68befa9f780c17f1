/*
 * Converts a stream of interleaved 16-bit buffers to 16 kHz mono. The first usable buffer fixes
 * the format and, at any other rate, creates the soxr stream. process() averages the channels into
 * mono_ and passes them to resample(), or straight to appendScaled() when the rate already fits;
 * flush() calls resample() without input to drain the filter. An error or a change of format sets
 * failed_, after which both calls return false.
 */
#include "audio/SpeechResampler.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

void appendScaled(const float* samples, std::size_t count, std::vector<std::int16_t>& out) {
    out.reserve(out.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        // Resampling can overshoot full scale, so values are clamped first: 1.2 becomes 32767 and
        // -1.0 becomes -32767.
        const float scaled = std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f;
        out.push_back(static_cast<std::int16_t>(std::lrint(scaled)));
    }
}

} // namespace

SpeechResampler::SpeechResampler() = default;

SpeechResampler::~SpeechResampler() {
    if (soxr_)
        soxr_delete(soxr_);
}

bool SpeechResampler::process(std::span<const std::int16_t> samples, AudioFormat format,
                              std::vector<std::int16_t>& out) {
    if (failed_ || !format.isUsable())
        return false;
    // An unusable format_ means no buffer has been accepted yet.
    if (!format_.isUsable()) {
        format_ = format;
        if (format.sampleRate != kSampleRate) {
            soxr_error_t error = nullptr;
            const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
            const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
            soxr_ = soxr_create(format.sampleRate, kSampleRate, 1, &error, &io, &quality, nullptr);
            if (error || !soxr_) {
                failed_ = true;
                return false;
            }
        }
    } else if (format != format_) {
        // The file holds the first buffer's format only; a change makes this stream useless.
        failed_ = true;
        return false;
    }

    const auto channels = static_cast<std::size_t>(format.channels);
    const std::size_t frames = samples.size() / channels;
    mono_.resize(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (std::size_t c = 0; c < channels; ++c)
            sum += static_cast<float>(samples[f * channels + c]) / 32768.0f;
        mono_[f] = sum / static_cast<float>(channels);
    }
    if (!soxr_) {
        appendScaled(mono_.data(), frames, out);
        return true;
    }
    return resample(mono_.data(), frames, out);
}

bool SpeechResampler::flush(std::vector<std::int16_t>& out) {
    if (failed_)
        return false;
    // Without a soxr stream nothing is held back, so there is nothing to append.
    if (!soxr_)
        return true;
    return resample(nullptr, 0, out);
}

bool SpeechResampler::resample(const float* mono, std::size_t frames,
                               std::vector<std::int16_t>& out) {
    // soxr may produce a little more than the ratio while it drains; loop until it is done.
    const std::size_t room =
        frames * kSampleRate / static_cast<std::size_t>(format_.sampleRate) + 256;
    // For 2048 frames at 48 kHz this is 682 + 256 = 938 values; while flushing, frames is 0 and
    // the 256 remain.
    converted_.resize(room);
    std::size_t consumed = 0;
    for (;;) {
        std::size_t used = 0, produced = 0;
        const soxr_error_t error =
            soxr_process(soxr_, mono ? mono + consumed : nullptr, mono ? frames - consumed : 0,
                         &used, converted_.data(), converted_.size(), &produced);
        if (error) {
            failed_ = true;
            return false;
        }
        consumed += used;
        appendScaled(converted_.data(), produced, out);
        // A full output buffer may mean soxr has more to give, so the loop goes on even when all
        // input is used.
        if (produced < converted_.size() && (!mono || consumed >= frames))
            return true;
    }
}

} // namespace vesk
