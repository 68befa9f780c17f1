#include "whisper/LogMel.h"

#include <algorithm>
#include <cmath>
#include <fftw3.h>
#include <memory>
#include <mutex>
#include <thread>

namespace vesk::whisper {

namespace {

constexpr int kBins = kFftSize / 2 + 1; // 201
constexpr int kPad = kFftSize / 2;      // reflect padding at each end

// FFTW's planner is not thread-safe; one plan made once serves every thread through the
// new-array interface (buffers from fftwf_malloc keep the alignment the plan expects).
struct FftPlan {
    fftwf_plan plan = nullptr;
    FftPlan() {
        float* in = fftwf_alloc_real(kFftSize);
        fftwf_complex* out = fftwf_alloc_complex(kBins);
        plan = fftwf_plan_dft_r2c_1d(kFftSize, in, out, FFTW_ESTIMATE);
        fftwf_free(in);
        fftwf_free(out);
    }
};

fftwf_plan sharedPlan() {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    static FftPlan plan; // never destroyed before exit; plans are cheap to keep
    return plan.plan;
}

struct FftwDeleter {
    void operator()(void* p) const { fftwf_free(p); }
};

// The nonzero span of each mel filter, so the product skips the zeros of the triangles.
struct FilterSpan {
    int first = 0;
    int end = 0;
};

std::vector<FilterSpan> filterSpans(const MelFilters& filters) {
    std::vector<FilterSpan> spans(size_t(filters.n_mel));
    for (int m = 0; m < filters.n_mel; ++m) {
        const float* row = filters.row(m);
        int first = 0, end = kBins;
        while (first < end && row[first] == 0.0f)
            ++first;
        while (end > first && row[end - 1] == 0.0f)
            --end;
        spans[size_t(m)] = {first, end};
    }
    return spans;
}

void melFrames(const std::vector<float>& padded, const MelFilters& filters,
               const std::vector<FilterSpan>& spans, const std::vector<float>& window, LogMel& mel,
               int frameBegin, int frameEnd) {
    const fftwf_plan plan = sharedPlan();
    std::unique_ptr<float, FftwDeleter> in(fftwf_alloc_real(kFftSize));
    std::unique_ptr<fftwf_complex, FftwDeleter> out(fftwf_alloc_complex(kBins));
    float power[kBins];
    for (int t = frameBegin; t < frameEnd; ++t) {
        const float* frame = padded.data() + size_t(t) * kHopLength;
        for (int i = 0; i < kFftSize; ++i)
            in.get()[i] = frame[i] * window[size_t(i)];
        fftwf_execute_dft_r2c(plan, in.get(), out.get());
        for (int k = 0; k < kBins; ++k) {
            const float re = out.get()[k][0], im = out.get()[k][1];
            power[k] = re * re + im * im;
        }
        for (int m = 0; m < filters.n_mel; ++m) {
            const float* row = filters.row(m);
            double sum = 0.0;
            for (int k = spans[size_t(m)].first; k < spans[size_t(m)].end; ++k)
                sum += double(row[k]) * double(power[k]);
            mel.data[size_t(m) * size_t(mel.n_frames) + size_t(t)] =
                float(std::log10(std::max(sum, 1e-10)));
        }
    }
}

} // namespace

LogMel computeLogMel(std::span<const float> samples, const MelFilters& filters, int threads) {
    LogMel mel;
    mel.n_mel = filters.n_mel;
    const size_t extended = samples.size() + kWindowSamples; // audio, then 30 s of zeros
    mel.n_frames = int32_t(extended / kHopLength);
    mel.data.assign(size_t(mel.n_mel) * size_t(mel.n_frames), 0.0f);
    if (filters.n_fft != kBins || mel.n_mel <= 0)
        return mel;

    // Reflect padding mirrors around the first and last sample without repeating them.
    std::vector<float> padded(extended + 2 * kPad, 0.0f);
    std::copy(samples.begin(), samples.end(), padded.begin() + kPad);
    auto extendedAt = [&](size_t i) { return i < samples.size() ? samples[i] : 0.0f; };
    for (size_t i = 0; i < size_t(kPad); ++i) {
        padded[size_t(kPad) - 1 - i] = extendedAt(i + 1);
        padded[kPad + extended + i] = extendedAt(extended - 2 - i);
    }

    std::vector<float> window(kFftSize);
    for (int i = 0; i < kFftSize; ++i) // periodic Hann
        window[size_t(i)] = float(0.5 - 0.5 * std::cos(2.0 * M_PI * i / kFftSize));
    const std::vector<FilterSpan> spans = filterSpans(filters);

    // Frames that lie wholly in the appended silence have zero power: their value is the floor,
    // so only the frames that touch the audio go through the FFT (most of them for short clips).
    const int32_t audioFrames = std::min<int32_t>(
        mel.n_frames, int32_t((samples.size() + kPad + kHopLength - 1) / kHopLength));
    const float floor = float(std::log10(1e-10)); // as melFrames computes it for zero power
    for (int32_t m = 0; m < mel.n_mel; ++m)
        std::fill(mel.data.begin() +
                      ptrdiff_t(size_t(m) * size_t(mel.n_frames) + size_t(audioFrames)),
                  mel.data.begin() + ptrdiff_t(size_t(m + 1) * size_t(mel.n_frames)), floor);

    // A thread is worth starting for a few seconds of audio, not for less.
    threads = std::clamp(threads, 1, std::max(1, audioFrames / 500));
    if (threads == 1) {
        melFrames(padded, filters, spans, window, mel, 0, audioFrames);
    } else {
        std::vector<std::thread> workers;
        const int per = (audioFrames + threads - 1) / threads;
        for (int w = 0; w < threads; ++w) {
            const int begin = w * per, end = std::min(audioFrames, begin + per);
            if (begin < end)
                workers.emplace_back(melFrames, std::cref(padded), std::cref(filters),
                                     std::cref(spans), std::cref(window), std::ref(mel), begin,
                                     end);
        }
        for (auto& worker : workers)
            worker.join();
    }

    const float top = *std::max_element(mel.data.begin(), mel.data.end());
    for (float& v : mel.data)
        v = (std::max(v, top - 8.0f) + 4.0f) / 4.0f;
    return mel;
}

} // namespace vesk::whisper
