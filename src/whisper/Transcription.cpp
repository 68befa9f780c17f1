/*
 * Turns one chunk of audio into timed text segments, one window at a time. The chunk becomes a
 * spectrogram once; then, while a window remains at the current seek, the encoder runs there, the
 * decoder takes its output, tokens are sampled, and the splitter's cuts become segments. Each
 * decoded window returns the seek for the next, so windows run in order and a caller passes that
 * value back in. All windows share one thread pool, one encoder and one decoder, and add their
 * times and counts to the caller's stats.
 */
#include "whisper/Transcription.h"

#include "whisper/SegmentSplitter.h"
#include "whisper/WindowQuality.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace vesk::whisper {

namespace {

// Wall-clock and processor time of one stage, added to the stats when it ends.
class StageTimer {
  public:
    // Keeps references to both totals, so they must outlive the timer; adding rather than
    // assigning lets the windows of a run accumulate.
    StageTimer(double& wallMs, double& cpuMs)
        : wallMs_(wallMs), cpuMs_(cpuMs), wall_(std::chrono::steady_clock::now()),
          cpu_(processCpuMs()) {}
    ~StageTimer() {
        wallMs_ +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_)
                .count();
        cpuMs_ += processCpuMs() - cpu_;
    }
    StageTimer(const StageTimer&) = delete;
    StageTimer& operator=(const StageTimer&) = delete;

  private:
    // Counts the whole process, so the pool's workers are included, and so is anything else the
    // process runs meanwhile.
    static double processCpuMs() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }

    double& wallMs_;
    double& cpuMs_;
    std::chrono::steady_clock::time_point wall_;
    double cpu_;
};

// Zero or less means the model's full context, and larger requests are capped to it: with 1500
// positions, 500 gives 500 and 2000 gives 1500.
int audioPositions(const WhisperModel& model, const TuningOptions& tuning) {
    const int all = model.hparams().n_audio_ctx;
    return tuning.audioContext > 0 ? std::min(tuning.audioContext, all) : all;
}

} // namespace

// The model, options, cancel check and stats are held by reference and must outlive this object.
// The pool is declared before the encoder and decoder because both are built on it, and the two
// must be given the same number of positions.
Transcription::Transcription(const WhisperModel& model, const DecodingOptions& options,
                             const TuningOptions& tuning, int threads, const CancelCheck& cancelled,
                             TranscriptionStats& stats)
    : model_(model), options_(options), cancelled_(cancelled), stats_(stats),
      pool_(options.concurrentWorkerCount.value_or(threads)),
      encoder_(model, audioPositions(model, tuning), pool_),
      decoder_(model, audioPositions(model, tuning), pool_),
      windowDecoder_(model, options, tuning) {
    stats_.audioPositions = encoder_.positions();
}

ChunkSpectrogram Transcription::spectrogram(std::span<const float> samples, AudioChunk chunk) {
    // The spectrogram has no processor time in the stats, so this value is dropped.
    double cpu = 0;
    const StageTimer timer(stats_.melMs, cpu);
    ChunkSpectrogram audio{chunk, {}, 0};
    audio.mel = computeLogMel(samples.subspan(static_cast<std::size_t>(chunk.begin),
                                              static_cast<std::size_t>(chunk.end - chunk.begin)),
                              model_.file().melFilters(), pool_.size());
    audio.contentFrames = std::max<int64_t>(0, audio.mel.n_frames - kWindowFrames);
    return audio;
}

bool Transcription::hasWindowAt(const ChunkSpectrogram& audio, int64_t seek) const {
    if (seek >= audio.contentFrames)
        return false;
    // The limit counts from the start of the audio, not of the chunk: a chunk starting at frame
    // 3000 with seek 500 is compared as 3500.
    if (options_.maxWindowSeek && audio.chunk.begin / kHopLength + seek > *options_.maxWindowSeek)
        return false;
    // A short remainder after a decoded window is the tail of what was just read.
    return seek == 0 || static_cast<double>(audio.contentFrames - seek) * kFrameSeconds >=
                            options_.windowClipTime;
}

Result<DecodedWindow> Transcription::decodeWindow(const ChunkSpectrogram& audio, int64_t seek) {
    // The last window may hold less audio than it can cover: with 3000 content frames and seek
    // 2600, only 400 count. The seek must lie below the content's end, as hasWindowAt checks.
    const int64_t frames = std::min(windowFrames(), audio.contentFrames - seek);
    {
        const StageTimer timer(stats_.encodeMs, stats_.encodeCpuMs);
        const auto encoded = encoder_.encode(audio.mel, seek, cancelled_);
        if (!encoded)
            return encoded.error();
        decoder_.listen(encoder_.output());
    }
    // A placeholder, so that the result outlives the timed block below.
    Result<WindowResult> window = Error{};
    {
        const StageTimer timer(stats_.decodeMs, stats_.decodeCpuMs);
        const ThreadPool::KeepAwake awake(pool_);
        window = windowDecoder_.decode(decoder_, cancelled_);
    }
    // Counted before the error check, so the steps of a failed or cancelled decoding are included.
    stats_.decoderSteps += windowDecoder_.stepsTaken();
    ++stats_.windows;
    if (!window)
        return window.error();
    if (stats_.language.empty()) {
        stats_.language = window->language;
        stats_.languageProbability = window->languageProbability;
    }
    if (!window->silence && needsFallback(window->score, options_))
        ++stats_.windowsBelowThresholds;
    if (options_.verbose) {
        std::fprintf(stderr,
                     "window %.2fs: language %s, temperature %.1f, avg logprob %.3f, "
                     "compression %.2f, no speech %.3f%s\n",
                     static_cast<double>(audio.chunk.begin) / kSampleRate +
                         static_cast<double>(seek) * kFrameSeconds,
                     window->language.c_str(), window->temperature, window->score.averageLogProb,
                     window->score.compressionRatio, window->score.noSpeechProb,
                     window->silence ? ", silence" : "");
    }
    // Silence yields no segments or sampled tokens and skips all the audio the window covered.
    if (window->silence)
        return DecodedWindow{{}, seek + frames};
    stats_.sampledTokens.insert(stats_.sampledTokens.end(), window->tokens.begin(),
                                window->tokens.end());
    const WindowSplit split = splitWindow(window->tokens, model_.vocabulary(), frames);
    return DecodedWindow{segmentsOf(window.value(), split, audio, seek),
                         seek + split.advanceFrames};
}

std::vector<SegmentResult> Transcription::segmentsOf(const WindowResult& window,
                                                     const WindowSplit& split,
                                                     const ChunkSpectrogram& audio,
                                                     int64_t seek) const {
    const Vocabulary& vocabulary = model_.vocabulary();
    const double offset = static_cast<double>(audio.chunk.begin) / kSampleRate +
                          static_cast<double>(seek) * kFrameSeconds;
    // Timestamps past the audio (the model sees padding there) end at its end.
    const double chunkEnd = static_cast<double>(audio.chunk.end) / kSampleRate;
    std::vector<SegmentResult> segments;
    for (const TimedTokens& piece : split.segments) {
        SegmentResult segment;
        segment.text = vocabulary.decode(piece.tokens, options_.skipSpecialTokens);
        // Also true for empty text, so a piece holding nothing but special tokens leaves no
        // segment.
        if (options_.skipSpecialTokens &&
            std::all_of(segment.text.begin(), segment.text.end(), [](char c) { return c == ' '; }))
            continue;
        segment.start = std::min(offset + piece.start, chunkEnd);
        // The start is capped first because clamp needs its lower bound not above its upper one.
        // With a chunk ending at 40 s, a piece from 41 to 43 s becomes 40 to 40; an end before the
        // start is raised to it.
        segment.end = std::clamp(offset + piece.end, segment.start, chunkEnd);
        segment.language = window.language;
        segment.tokens = piece.tokens;
        // The scores belong to the whole window, so its segments all carry the same values.
        segment.averageLogProb = window.score.averageLogProb;
        segment.noSpeechProb = window.score.noSpeechProb;
        segment.temperature = window.temperature;
        segment.compressionRatio = window.score.compressionRatio;
        if (options_.verbose)
            std::fprintf(stderr, "[%.2f --> %.2f]%s\n", segment.start, segment.end,
                         segment.text.c_str());
        segments.push_back(std::move(segment));
    }
    return segments;
}

} // namespace vesk::whisper
