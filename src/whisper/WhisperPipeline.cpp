#include "whisper/WhisperPipeline.h"

#include "whisper/AudioFile.h"
#include "whisper/Layers.h"
#include "whisper/LogMel.h"
#include "whisper/SegmentSplitter.h"
#include "whisper/ThreadPool.h"
#include "whisper/VoiceActivity.h"
#include "whisper/WindowDecoder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace whisper {

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The sample ranges the caller asked for: pairs of clip times, or the whole audio.
std::vector<AudioChunk> regions(const DecodingOptions& options, int64_t samples) {
    if (options.clipTimestamps.empty())
        return {{0, samples}};
    std::vector<AudioChunk> out;
    for (std::size_t i = 0; i < options.clipTimestamps.size(); i += 2) {
        const auto begin = static_cast<int64_t>(options.clipTimestamps[i] * kSampleRate);
        const auto end = i + 1 < options.clipTimestamps.size()
                             ? static_cast<int64_t>(options.clipTimestamps[i + 1] * kSampleRate)
                             : samples;
        const int64_t b = std::clamp<int64_t>(begin, 0, samples);
        const int64_t e = std::clamp<int64_t>(end, 0, samples);
        if (e > b)
            out.push_back({b, e});
    }
    return out;
}

std::string checkTokens(const std::optional<std::vector<int>>& tokens, int vocabularySize,
                        const char* what) {
    if (!tokens)
        return {};
    for (int t : *tokens) {
        if (t < 0 || t >= vocabularySize)
            return std::string(what) + " holds token " + std::to_string(t) +
                   ", outside the model's vocabulary";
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

Result<std::vector<SegmentResult>>
WhisperPipeline::transcribeFile(const std::filesystem::path& audio, const DecodingOptions& options,
                                const CancelCheck& cancelled, TranscriptionStats* stats) const {
    auto samples = readAudio16k(audio);
    if (!samples)
        return samples.error();
    return transcribe(samples.value(), options, cancelled, stats);
}

Result<std::vector<SegmentResult>> WhisperPipeline::transcribe(std::span<const float> samples,
                                                               const DecodingOptions& options,
                                                               const CancelCheck& cancelled,
                                                               TranscriptionStats* stats) const {
    std::string problem = validate(options);
    const int vocabularySize = model_->hparams().n_vocab;
    if (problem.empty())
        problem = checkTokens(options.promptTokens, vocabularySize, "the prompt");
    if (problem.empty())
        problem = checkTokens(options.prefixTokens, vocabularySize, "the prefix");
    if (problem.empty() && options.language && !model_->vocabulary().isMultilingual() &&
        *options.language != "en")
        problem = "this model only knows English";
    if (problem.empty() && options.language && model_->vocabulary().isMultilingual() &&
        !model_->vocabulary().languageToken(*options.language))
        problem = "this model does not know the language \"" + *options.language + "\"";
    if (!problem.empty())
        return Error{Error::Kind::BadArgument, problem};

    TranscriptionStats local;
    TranscriptionStats& st = stats ? *stats : local;
    st = {};
    const Error cancel{Error::Kind::Cancelled, "transcription cancelled"};
    ThreadPool pool(options.concurrentWorkerCount.value_or(threads_));
    const Hyperparameters& h = model_->hparams();
    const int audioPositions = options.audioContext > 0
                                   ? std::min(options.audioContext, int(h.n_audio_ctx))
                                   : int(h.n_audio_ctx);
    const int64_t windowFrames = 2 * int64_t(audioPositions);
    const int64_t maxChunkSamples = windowFrames * kHopLength;
    const WindowDecoder windowDecoder(*model_, options);
    const Vocabulary& vocabulary = model_->vocabulary();

    std::vector<AudioChunk> chunks;
    for (const AudioChunk& region : regions(options, static_cast<int64_t>(samples.size()))) {
        if (options.chunkingStrategy == ChunkingStrategy::voiceActivity) {
            const auto inner = voiceActivityChunks(
                samples.subspan(static_cast<std::size_t>(region.begin),
                                static_cast<std::size_t>(region.end - region.begin)),
                maxChunkSamples);
            for (const AudioChunk& c : inner)
                chunks.push_back({region.begin + c.begin, region.begin + c.end});
        } else {
            chunks.push_back(region);
        }
    }

    std::vector<SegmentResult> segments;
    for (const AudioChunk& chunk : chunks) {
        if (cancelled && cancelled())
            return cancel;
        auto clock = std::chrono::steady_clock::now();
        const LogMel mel =
            computeLogMel(samples.subspan(static_cast<std::size_t>(chunk.begin),
                                          static_cast<std::size_t>(chunk.end - chunk.begin)),
                          model_->file().melFilters(), pool.size());
        st.melMs += millisecondsSince(clock);
        const int64_t contentFrames = std::max<int64_t>(0, mel.n_frames - kWindowFrames);
        const double chunkSeconds = static_cast<double>(chunk.begin) / kSampleRate;

        int64_t seek = 0;
        while (seek < contentFrames) {
            const int64_t globalSeek = chunk.begin / kHopLength + seek;
            if (options.maxWindowSeek && globalSeek > *options.maxWindowSeek)
                break;
            // A short remainder after a decoded window is the tail of what was just read.
            if (seek > 0 &&
                static_cast<double>(contentFrames - seek) * 0.01 < options.windowClipTime)
                break;
            const int64_t segmentFrames = std::min(windowFrames, contentFrames - seek);

            clock = std::chrono::steady_clock::now();
            auto encoded = Encoder::encode(*model_, mel, seek, audioPositions, pool, cancelled);
            if (!encoded)
                return cancel;
            Decoder decoder(*model_, *encoded, audioPositions, pool);
            st.encodeMs += millisecondsSince(clock);

            clock = std::chrono::steady_clock::now();
            auto window = windowDecoder.decode(decoder, cancelled);
            st.decodeMs += millisecondsSince(clock);
            st.decoderSteps += windowDecoder.stepsTaken();
            ++st.windows;
            if (!window)
                return cancel;
            if (st.language.empty())
                st.language = window->language;
            if (options.verbose) {
                std::fprintf(stderr,
                             "window %.2fs: language %s, temperature %.1f, avg logprob %.3f, "
                             "compression %.2f, no speech %.3f%s\n",
                             chunkSeconds + seek * 0.01, window->language.c_str(),
                             window->temperature, window->score.averageLogProb,
                             window->score.compressionRatio, window->score.noSpeechProb,
                             window->silence ? ", silence" : "");
            }
            if (window->silence) {
                seek += segmentFrames;
                continue;
            }
            st.sampledTokens.insert(st.sampledTokens.end(), window->tokens.begin(),
                                    window->tokens.end());

            const WindowSplit split = splitWindow(window->tokens, vocabulary, segmentFrames);
            const double offset = chunkSeconds + static_cast<double>(seek) * 0.01;
            for (const TimedTokens& piece : split.segments) {
                SegmentResult segment;
                segment.text = vocabulary.decode(piece.tokens, options.skipSpecialTokens);
                if (options.skipSpecialTokens &&
                    std::all_of(segment.text.begin(), segment.text.end(),
                                [](char c) { return c == ' '; }))
                    continue;
                segment.start = offset + piece.start;
                segment.end = offset + std::max(piece.end, piece.start);
                segment.language = window->language;
                segment.tokens = piece.tokens;
                segment.averageLogProb = window->score.averageLogProb;
                segment.noSpeechProb = window->score.noSpeechProb;
                segment.temperature = window->temperature;
                segment.compressionRatio = window->score.compressionRatio;
                if (options.verbose)
                    std::fprintf(stderr, "[%.2f --> %.2f]%s\n", segment.start, segment.end,
                                 segment.text.c_str());
                segments.push_back(std::move(segment));
            }
            seek += split.advanceFrames;
        }
    }
    return segments;
}

} // namespace whisper
