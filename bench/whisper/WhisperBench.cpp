// vesk-whisper-bench --model FILE --audio WAV [--threads N] [--language CODE|auto]
//                    [--no-fallback] [--no-timestamps] [--audio-ctx N] [--runs N]
//
// Loads the model and transcribes the recording greedily (temperature 0, up to 224 tokens per
// window), N times, and prints what was decoded and the median time of each stage, one
// "name: value" per line. Each run also measures what this machine does on the same work
// (OpenBLAS on the encoder's products, a read of the decoder's weights), so the engine's
// figures can be judged against references taken under the same load:
//   encode_vs_sgemm = encode_gflops / sgemm_gflops   how close the encoder comes to the library
//   step_vs_stream = decode_ms_per_step / weights_stream_ms   how close a decoder step comes to
//                                                    reading its weights from memory
//   step_vs_weights_and_cache = decode_ms_per_step / weights_and_cache_stream_ms   the same
//                                                    against reading the weights and the
//                                                    cross-attention cache a step also reads
#include "ReferenceRates.h"
#include "audio/AudioFileReader.h"
#include "whisper/ModelCatalog.h"
#include "whisper/ThreadPool.h"
#include "whisper/WhisperPipeline.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Arguments {
    std::string model;
    std::string audio;
    int threads = 0;
    std::string language = "auto";
    bool fallback = true;
    bool timestamps = true;
    int audioContext = 0;
    int runs = 1;
};

const char* const kUsage =
    "usage: vesk-whisper-bench --model FILE --audio WAV [--threads N] [--language CODE|auto]\n"
    "                          [--no-fallback] [--no-timestamps] [--audio-ctx N] [--runs N]\n";

std::optional<int> positive(const std::string& text, int maximum) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used == text.size() && value >= 1 && value <= maximum)
            return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Nothing when the command line is wrong (the reason is printed).
std::optional<Arguments> parse(int argc, char** argv) {
    Arguments a;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vesk-whisper-bench: %s needs a value\n", option.c_str());
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        auto number = [&](int maximum) -> std::optional<int> {
            const auto text = value();
            if (!text)
                return std::nullopt;
            const auto n = positive(*text, maximum);
            if (!n)
                std::fprintf(stderr, "vesk-whisper-bench: %s takes a whole number from 1 to %d\n",
                             option.c_str(), maximum);
            return n;
        };
        if (option == "--model" || option == "--audio" || option == "--language") {
            const auto v = value();
            if (!v)
                return std::nullopt;
            (option == "--model" ? a.model : option == "--audio" ? a.audio : a.language) = *v;
        } else if (option == "--threads" || option == "--audio-ctx" || option == "--runs") {
            const auto n = number(option == "--audio-ctx" ? 1500 : 1000);
            if (!n)
                return std::nullopt;
            (option == "--threads" ? a.threads : option == "--runs" ? a.runs : a.audioContext) = *n;
        } else if (option == "--no-fallback") {
            a.fallback = false;
        } else if (option == "--no-timestamps") {
            a.timestamps = false;
        } else {
            std::fprintf(stderr, "vesk-whisper-bench: unknown argument %s\n%s", option.c_str(),
                         kUsage);
            return std::nullopt;
        }
    }
    if (a.model.empty() || a.audio.empty()) {
        std::fprintf(stderr, "vesk-whisper-bench: --model and --audio are required\n%s", kUsage);
        return std::nullopt;
    }
    return a;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char** argv) {
    const auto args = parse(argc, argv);
    if (!args)
        return 2;
    const vesk::AudioFileReader::Audio audio =
        vesk::AudioFileReader::readMono16k(QString::fromStdString(args->audio));
    if (!audio.ok()) {
        std::fprintf(stderr, "vesk-whisper-bench: %s\n", qPrintable(audio.detail));
        return 1;
    }
    const std::vector<float>& samples = audio.samples;

    vesk::whisper::DecodingOptions options;
    options.temperature = 0;
    options.sampleLength = vesk::whisper::kMaxTokenContext;
    options.temperatureFallbackCount = args->fallback ? 5 : 0;
    options.withoutTimestamps = !args->timestamps;
    vesk::whisper::TuningOptions tuning;
    tuning.audioContext = args->audioContext;
    if (args->language != "auto") {
        options.language = args->language;
        options.detectLanguage = false;
    }

    std::vector<double> load, mel, encode, decode, total, encodeCpu, decodeCpu;
    std::vector<double> sgemmGflops, encodeGflops, streamMs, stepMs, encodeRatio, stepRatio;
    std::vector<double> withCacheMs, withCacheRatio;
    const int threads =
        args->threads > 0 ? args->threads : vesk::whisper::ThreadPool::defaultThreadCount();
    vesk::whisper::TranscriptionStats first;
    for (int run = 0; run < args->runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        auto pipeline = vesk::whisper::WhisperPipeline::load(args->model, args->threads);
        if (!pipeline) {
            std::fprintf(stderr, "vesk-whisper-bench: %s\n", pipeline.error().message.c_str());
            return 1;
        }
        load.push_back(millisecondsSince(start));
        const vesk::whisper::WhisperModel& model = pipeline.value()->model();
        const vesk::whisper::Hyperparameters& h = model.hparams();
        const auto products = bench::encoderProducts(
            h, args->audioContext > 0 ? std::min(args->audioContext, int(h.n_audio_ctx))
                                      : int(h.n_audio_ctx));
        // The references just before and just after the engine's run: on a machine shared
        // with other work, their mean sees the load the engine saw.
        // Every step reads the cross-attention keys and values too: audio positions x width,
        // two of them per layer, as halves.
        const int audioPositions = args->audioContext > 0
                                       ? std::min(args->audioContext, int(h.n_audio_ctx))
                                       : int(h.n_audio_ctx);
        const auto cacheBytes = static_cast<uint64_t>(audioPositions) *
                                static_cast<uint64_t>(h.n_text_state) * 2 *
                                static_cast<uint64_t>(h.n_text_layer) * sizeof(uint16_t);
        const double streamBefore = bench::weightsStreamMilliseconds(model, threads);
        const double withCacheBefore = bench::weightsStreamMilliseconds(model, threads, cacheBytes);
        const double blasBefore = bench::blasMilliseconds(products, threads);

        const auto transcribing = std::chrono::steady_clock::now();
        vesk::whisper::TranscriptionStats stats;
        auto segments = pipeline.value()->transcribe(samples, options, {}, &stats, tuning);
        if (!segments) {
            std::fprintf(stderr, "vesk-whisper-bench: %s\n", segments.error().message.c_str());
            return 1;
        }
        total.push_back(load.back() + millisecondsSince(transcribing));
        const double blas = (blasBefore + bench::blasMilliseconds(products, threads)) / 2;
        const double stream = (streamBefore + bench::weightsStreamMilliseconds(model, threads)) / 2;
        const double withCache =
            (withCacheBefore + bench::weightsStreamMilliseconds(model, threads, cacheBytes)) / 2;

        mel.push_back(stats.melMs);
        encode.push_back(stats.encodeMs);
        decode.push_back(stats.decodeMs);
        encodeCpu.push_back(stats.encodeCpuMs);
        decodeCpu.push_back(stats.decodeCpuMs);
        sgemmGflops.push_back(bench::flops(products) / 1e6 / blas);
        // One encoder pass per window.
        encodeGflops.push_back(bench::flops(products) * stats.windows / 1e6 / stats.encodeMs);
        streamMs.push_back(stream);
        stepMs.push_back(stats.decoderSteps > 0 ? stats.decodeMs / stats.decoderSteps : 0.0);
        encodeRatio.push_back(encodeGflops.back() / sgemmGflops.back());
        stepRatio.push_back(stepMs.back() / stream);
        withCacheMs.push_back(withCache);
        withCacheRatio.push_back(stepMs.back() / withCache);
        if (run == 0)
            first = stats;
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("language: %s\n", first.language.empty() ? "none" : first.language.c_str());
    std::printf("tokens:");
    for (int token : first.sampledTokens)
        std::printf(" %d", token);
    std::printf("\n");
    std::printf("load_ms: %.1f\n", median(load));
    std::printf("mel_ms: %.1f\n", median(mel));
    std::printf("encode_ms: %.1f\n", median(encode));
    std::printf("decode_ms: %.1f\n", median(decode));
    std::printf("total_ms: %.1f\n", median(total));
    std::printf("peak_rss_mb: %.1f\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    // Context for reading the figures.
    std::printf("threads: %d\n", threads);
    std::printf("runs: %d\n", args->runs);
    std::printf("build_type: %s\n", VESK_BUILD_TYPE);
    std::printf("audio_seconds: %.2f\n", static_cast<double>(samples.size()) / 16000.0);
    std::printf("decoder_steps: %d\n", first.decoderSteps);
    // Processor time over all threads: on a machine shared with other work the wall-clock
    // figures above grow, these do not. Divided by the wall-clock time they give the cores kept
    // busy (at most the thread count).
    std::printf("encode_cpu_ms: %.1f\n", median(encodeCpu));
    std::printf("decode_cpu_ms: %.1f\n", median(decodeCpu));
    std::printf("encode_busy_cores: %.2f\n", median(encodeCpu) / median(encode));
    std::printf("decode_busy_cores: %.2f\n", median(decodeCpu) / median(decode));
    std::printf("encode_ms_min: %.1f\n", *std::min_element(encode.begin(), encode.end()));
    std::printf("encode_ms_max: %.1f\n", *std::max_element(encode.begin(), encode.end()));
    // The engine against this machine's references; the ratios are medians of each run's own.
    std::printf("sgemm_gflops: %.1f\n", median(sgemmGflops));
    std::printf("encode_gflops: %.1f\n", median(encodeGflops));
    std::printf("encode_vs_sgemm: %.2f\n", median(encodeRatio));
    std::printf("weights_stream_ms: %.2f\n", median(streamMs));
    std::printf("decode_ms_per_step: %.2f\n", median(stepMs));
    std::printf("step_vs_stream: %.2f\n", median(stepRatio));
    std::printf("weights_and_cache_stream_ms: %.2f\n", median(withCacheMs));
    std::printf("step_vs_weights_and_cache: %.2f\n", median(withCacheRatio));
    return 0;
}
