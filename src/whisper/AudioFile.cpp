#include "whisper/AudioFile.h"

#include "whisper/LogMel.h"

#include <sndfile.h>
#include <soxr.h>

#include <memory>

namespace whisper {

Result<std::vector<float>> readAudio16k(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* raw = sf_open(path.c_str(), SFM_READ, &info);
    if (!raw) {
        return Error{Error::Kind::CannotOpen,
                     "audio file " + path.string() + ": " + sf_strerror(nullptr)};
    }
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(raw, sf_close);
    if (info.channels < 1 || info.samplerate < 1000 || info.samplerate > 768000 ||
        info.frames < 0 || info.frames > int64_t(info.samplerate) * 3600 * 4) {
        return Error{Error::Kind::Corrupt,
                     "audio file " + path.string() + ": unsupported channel count, rate or length"};
    }
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames) *
                                   static_cast<std::size_t>(info.channels));
    const sf_count_t read = sf_readf_float(file.get(), interleaved.data(), info.frames);
    std::vector<float> mono(static_cast<std::size_t>(std::max<sf_count_t>(read, 0)));
    for (std::size_t i = 0; i < mono.size(); ++i) {
        float sum = 0;
        for (int c = 0; c < info.channels; ++c)
            sum += interleaved[i * static_cast<std::size_t>(info.channels) +
                               static_cast<std::size_t>(c)];
        mono[i] = sum / static_cast<float>(info.channels);
    }
    if (info.samplerate == kSampleRate || mono.empty())
        return mono;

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
