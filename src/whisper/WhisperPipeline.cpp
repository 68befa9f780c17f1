/*
 * Turns a recording into text segments: the options are checked against the model, the audio is
 * split into sample ranges, and each range is decoded window by window, with every window telling
 * where the next one starts. transcribe may first try a shortened encoder window and falls back to
 * the whole one when a result misses the thresholds. Both passes run through transcribeIn and
 * write into the same statistics. The pipeline itself holds just the shared model and a thread
 * count; the working state lives in a Transcription made for each pass.
 */
#include "whisper/WhisperPipeline.h"

#include "whisper/Layers.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vesk::whisper {

namespace {

// The sample ranges the caller asked for: pairs of clip times, or the whole audio.
std::vector<AudioChunk> regions(const DecodingOptions& options, int64_t samples) {
    if (options.clipTimestamps.empty())
        return {{0, samples}};
    std::vector<AudioChunk> out;
    for (std::size_t i = 0; i < options.clipTimestamps.size(); i += 2) {
        const auto begin = static_cast<int64_t>(options.clipTimestamps[i] * kSampleRate);
        // An odd last entry opens a clip that runs to the end of the audio: at 16 kHz, clip times
        // 1, 3, 5 over 10 s give [16000, 48000) and [80000, 160000).
        const auto end = i + 1 < options.clipTimestamps.size()
                             ? static_cast<int64_t>(options.clipTimestamps[i + 1] * kSampleRate)
                             : samples;
        // Clamping comes before the comparison, so a clip wholly past the end shrinks to an empty
        // range and is dropped, as is one whose end is not after its begin. What remains is in
        // range for the subspan in chunksOf.
        const int64_t b = std::clamp<int64_t>(begin, 0, samples);
        const int64_t e = std::clamp<int64_t>(end, 0, samples);
        if (e > b)
            out.push_back({b, e});
    }
    return out;
}

// The regions, cut where the voice pauses into chunks no longer than a window when asked to.
std::vector<AudioChunk> chunksOf(std::span<const float> samples, const DecodingOptions& options,
                                 int64_t windowSamples) {
    std::vector<AudioChunk> chunks;
    for (const AudioChunk& region : regions(options, static_cast<int64_t>(samples.size()))) {
        if (options.chunkingStrategy != ChunkingStrategy::voiceActivity) {
            chunks.push_back(region);
            continue;
        }
        const auto inner = voiceActivityChunks(
            samples.subspan(static_cast<std::size_t>(region.begin),
                            static_cast<std::size_t>(region.end - region.begin)),
            windowSamples);
        // The inner chunks count from the start of the region, so its begin is added: [0, 80000)
        // inside a region starting at 160000 becomes [160000, 240000).
        for (const AudioChunk& c : inner)
            chunks.push_back({region.begin + c.begin, region.begin + c.end});
    }
    return chunks;
}

// Absent and empty lists both pass; otherwise the first id outside 0 to vocabularySize - 1 is the
// one reported.
Result<void> checkTokens(const std::optional<std::vector<int>>& tokens, int vocabularySize,
                         const char* what) {
    if (!tokens)
        return {};
    for (int t : *tokens) {
        if (t < 0 || t >= vocabularySize)
            return Error{Error::Kind::BadArgument, std::string(what) + " holds token " +
                                                       std::to_string(t) +
                                                       ", outside the model's vocabulary"};
    }
    return {};
}

} // namespace

Result<std::shared_ptr<const WhisperPipeline>>
WhisperPipeline::load(const std::filesystem::path& path, int threads) {
    auto model = WhisperModel::load(path);
    if (!model)
        return model.error();
    return std::make_shared<const WhisperPipeline>(std::move(model).value(), threads);
}

WhisperPipeline::WhisperPipeline(std::shared_ptr<const WhisperModel> model, int threads)
    : model_(std::move(model)), threads_(threads > 0 ? threads : ThreadPool::defaultThreadCount()) {
    useSingleThreadedBlas();
}

Result<void> WhisperPipeline::check(const DecodingOptions& options,
                                    const TuningOptions& tuning) const {
    for (const Result<void>& checked : {validate(options), validate(tuning)}) {
        if (!checked)
            return checked;
    }
    const int vocabularySize = model_->hparams().n_vocab;
    if (auto checked = checkTokens(options.promptTokens, vocabularySize, "the prompt"); !checked)
        return checked;
    if (auto checked = checkTokens(options.prefixTokens, vocabularySize, "the prefix"); !checked)
        return checked;
    auto bad = [](std::string problem) { return Error{Error::Kind::BadArgument, problem}; };
    // The prompt is cut to half the context; the prefix has to leave room for sampling too.
    if (options.prefixTokens &&
        static_cast<int>(options.prefixTokens->size()) > model_->hparams().n_text_ctx / 2 - 8)
        return bad("the prefix is longer than half the text context");
    const Vocabulary& vocabulary = model_->vocabulary();
    if (options.language && !vocabulary.isMultilingual() && *options.language != "en")
        return bad("this model only knows English");
    // WindowDecoder::decode dereferences the token of a given language without testing it, so an
    // unknown code has to be refused here.
    if (options.language && vocabulary.isMultilingual() &&
        !vocabulary.languageToken(*options.language))
        return bad("this model does not know the language \"" + *options.language + "\"");
    return {};
}

namespace {

// Encoder positions for the audio and the margin after it; a whole window has `allPositions`.
int fittedAudioPositions(int64_t samples, double marginSeconds, int allPositions) {
    const double seconds = static_cast<double>(samples) / kSampleRate + marginSeconds;
    // Rounded up so the last piece of audio still gets a position, and capped at the whole window.
    // If that window is 30 s with 1500 positions, 5 s of audio and a 1 s margin need ceil(6 * 1500
    // / 30) = 300.
    const double positions = std::ceil(seconds * allPositions / (kWindowFrames * kFrameSeconds));
    return static_cast<int>(std::min<double>(positions, allPositions));
}

} // namespace

Result<std::vector<SegmentResult>> WhisperPipeline::transcribe(std::span<const float> samples,
                                                               const DecodingOptions& options,
                                                               const CancelCheck& cancelled,
                                                               TranscriptionStats* stats,
                                                               const TuningOptions& tuning) const {
    // Rejected options return before the statistics are reset, so the caller's stats keep their
    // old content.
    if (auto checked = check(options, tuning); !checked)
        return checked.error();
    TranscriptionStats unused;
    TranscriptionStats& statistics = stats ? *stats : unused;
    statistics = {};
    const int allPositions = model_->hparams().n_audio_ctx;
    // An audio context set in the tuning wins over fitting.
    if (options.fittedWindowMargin && tuning.audioContext == 0) {
        const int fitted = fittedAudioPositions(static_cast<int64_t>(samples.size()),
                                                *options.fittedWindowMargin, allPositions);
        if (fitted < allPositions) {
            // One greedy decoding: a window that fails the thresholds is not worth warming up;
            // the whole window decodes it better.
            DecodingOptions once = options;
            once.temperatureFallbackCount = 0;
            TuningOptions fittedTuning = tuning;
            fittedTuning.audioContext = fitted;
            auto segments = transcribeIn(samples, once, fittedTuning, cancelled, statistics);
            // An error, cancellation included, is final and does not lead to the second pass.
            if (!segments || statistics.windowsBelowThresholds == 0)
                return segments;
            // The second pass adds to the same statistics, so the count, tokens and language of
            // the abandoned pass are cleared; otherwise they would mix with the new ones.
            statistics.fittedWindowGivenUp = true;
            statistics.windowsBelowThresholds = 0;
            statistics.sampledTokens.clear();
            statistics.language.clear();
        }
    }
    return transcribeIn(samples, options, tuning, cancelled, statistics);
}

Result<std::vector<SegmentResult>>
WhisperPipeline::transcribeIn(std::span<const float> samples, const DecodingOptions& options,
                              const TuningOptions& tuning, const CancelCheck& cancelled,
                              TranscriptionStats& statistics) const {
    Transcription transcription(*model_, options, tuning, threads_, cancelled, statistics);

    std::vector<SegmentResult> segments;
    for (const AudioChunk& chunk : chunksOf(samples, options, transcription.windowSamples())) {
        if (cancelled && cancelled())
            return Error{Error::Kind::Cancelled, "transcription cancelled"};
        const ChunkSpectrogram audio = transcription.spectrogram(samples, chunk);
        // The position starts again at 0 for each chunk. The loop ends when hasWindowAt refuses a
        // position or a window fails, so it depends on nextSeek moving forward.
        for (int64_t seek = 0; transcription.hasWindowAt(audio, seek);) {
            auto window = transcription.decodeWindow(audio, seek);
            if (!window)
                return window.error();
            std::move(window->segments.begin(), window->segments.end(),
                      std::back_inserter(segments));
            seek = window->nextSeek;
        }
    }
    return segments;
}

} // namespace vesk::whisper
