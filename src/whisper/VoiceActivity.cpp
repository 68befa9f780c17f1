/*
 * Cuts long audio at quiet points and drops the chunks without speech. The energy of each frame
 * feeds both a noise threshold, which decides what is kept, and a smoothed curve, which decides
 * where to cut. Kept chunks retain their full extent and order.
 */
#include "whisper/VoiceActivity.h"

#include <algorithm>

namespace vesk::whisper {

namespace {

constexpr int64_t kFrame = 320;         // 20 ms at 16 kHz
constexpr int64_t kSmoothing = 15;      // frames averaged when looking for a pause (0.3 s)
constexpr double kSpeechFactor = 8.0;   // speech energy over the noise floor
constexpr double kMinimumEnergy = 1e-7; // digital silence is never speech

} // namespace

std::vector<AudioChunk> voiceActivityChunks(std::span<const float> samples,
                                            int64_t maxChunkSamples) {
    const auto n = static_cast<int64_t>(samples.size());
    if (n == 0)
        return {};
    if (n <= maxChunkSamples)
        return {{0, n}};

    const int64_t frames = (n + kFrame - 1) / kFrame;
    std::vector<double> energy(static_cast<std::size_t>(frames));
    for (int64_t f = 0; f < frames; ++f) {
        double sum = 0;
        const int64_t end = std::min(n, (f + 1) * kFrame);
        for (int64_t i = f * kFrame; i < end; ++i)
            sum +=
                double(samples[static_cast<std::size_t>(i)]) * samples[static_cast<std::size_t>(i)];
        // Dividing by the real length keeps a short last frame comparable: 1000 samples make 4
        // frames, the last of only 40 samples.
        energy[static_cast<std::size_t>(f)] = sum / static_cast<double>(end - f * kFrame);
    }
    std::vector<double> sorted = energy;
    // nth_element reorders its input, hence the copy: energy must stay in time order.
    std::nth_element(sorted.begin(), sorted.begin() + frames / 10, sorted.end());
    const double threshold =
        std::max(sorted[static_cast<std::size_t>(frames / 10)] * kSpeechFactor, kMinimumEnergy);

    // Smoothed energy, to cut in a pause rather than between two syllables.
    std::vector<double> prefix(static_cast<std::size_t>(frames) + 1, 0.0);
    for (int64_t f = 0; f < frames; ++f)
        prefix[static_cast<std::size_t>(f) + 1] =
            prefix[static_cast<std::size_t>(f)] + energy[static_cast<std::size_t>(f)];
    std::vector<double> smooth(static_cast<std::size_t>(frames));
    for (int64_t f = 0; f < frames; ++f) {
        const int64_t lo = std::max<int64_t>(0, f - kSmoothing / 2);
        const int64_t hi = std::min(frames, f + kSmoothing / 2 + 1);
        smooth[static_cast<std::size_t>(f)] =
            (prefix[static_cast<std::size_t>(hi)] - prefix[static_cast<std::size_t>(lo)]) /
            static_cast<double>(hi - lo);
    }

    std::vector<AudioChunk> chunks;
    int64_t cursor = 0;
    while (n - cursor > maxChunkSamples) {
        const int64_t first = (cursor + maxChunkSamples / 2) / kFrame;
        // Rounding down keeps the chunk within the limit, and as cursor + maxChunkSamples is below
        // n, last is a valid frame index. The cursor advances only if the limit is at least one
        // frame.
        const int64_t last = (cursor + maxChunkSamples) / kFrame; // a cut at frame f is f * kFrame
        int64_t best = last;
        for (int64_t f = last; f > first; --f) {
            // On a tie the later frame wins, giving the longer chunk.
            if (smooth[static_cast<std::size_t>(f)] < smooth[static_cast<std::size_t>(best)])
                best = f;
        }
        chunks.push_back({cursor, best * kFrame});
        cursor = best * kFrame;
    }
    chunks.push_back({cursor, n});

    std::vector<AudioChunk> voiced;
    for (const AudioChunk& chunk : chunks) {
        bool speech = false;
        // Cuts lie on frame borders, so rounding up matters only for the final chunk, which ends
        // at n. One loud unsmoothed frame is enough to keep a chunk.
        for (int64_t f = chunk.begin / kFrame; f < (chunk.end + kFrame - 1) / kFrame && !speech;
             ++f)
            speech = energy[static_cast<std::size_t>(f)] > threshold;
        if (speech)
            voiced.push_back(chunk);
    }
    return voiced;
}

} // namespace vesk::whisper
