#include "ReferenceRates.h"

#include <cblas.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace bench {

namespace {

constexpr int64_t kHead = 64;

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Sums the bytes as 64-bit words, so the reads cannot be optimised away. The vector form keeps
// four loads in flight: a plain loop would measure the processor, not the memory.
uint64_t sumWordsPortable(const std::byte* data, uint64_t bytes) {
    uint64_t total = 0;
    for (uint64_t i = 0; i + 8 <= bytes; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        total += word;
    }
    return total;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) uint64_t sumWordsAvx2(const std::byte* data, uint64_t bytes) {
    __m256i a = _mm256_setzero_si256(), b = a, c = a, d = a;
    uint64_t i = 0;
    for (; i + 128 <= bytes; i += 128) {
        const auto* p = reinterpret_cast<const __m256i*>(data + i);
        a = _mm256_add_epi64(a, _mm256_loadu_si256(p));
        b = _mm256_add_epi64(b, _mm256_loadu_si256(p + 1));
        c = _mm256_add_epi64(c, _mm256_loadu_si256(p + 2));
        d = _mm256_add_epi64(d, _mm256_loadu_si256(p + 3));
    }
    alignas(32) uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes),
                       _mm256_add_epi64(_mm256_add_epi64(a, b), _mm256_add_epi64(c, d)));
    return lanes[0] + lanes[1] + lanes[2] + lanes[3] + sumWordsPortable(data + i, bytes - i);
}
#endif

uint64_t sumWords(const std::byte* data, uint64_t bytes) {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return sumWordsAvx2(data, bytes);
#endif
    return sumWordsPortable(data, bytes);
}

} // namespace

std::vector<MatrixProduct> encoderProducts(const vesk::whisper::Hyperparameters& h, int positions) {
    const int64_t n = positions, d = h.n_audio_state, layers = h.n_audio_layer;
    const int heads = static_cast<int>(d / kHead);
    return {
        {2 * n, d, 3 * int64_t(h.n_mels), true, 1},                     // conv1 over its columns
        {n, d, 3 * d, true, 1},                                         // conv2
        {n, d, d, true, static_cast<int>(4 * layers)},                  // query, key, value, out
        {n, n, kHead, true, static_cast<int>(heads * layers)},          // attention scores
        {n, kHead, n, false, static_cast<int>(heads * layers)},         // weighted values
        {n, 4 * d, d, true, static_cast<int>(layers)},                  // MLP up
        {n, d, 4 * d, true, static_cast<int>(layers)},                  // MLP down
        {n, d, d, true, static_cast<int>(2 * int64_t(h.n_text_layer))}, // cross keys, values
    };
}

double flops(const std::vector<MatrixProduct>& products) {
    double total = 0;
    for (const MatrixProduct& p : products)
        total += 2.0 * static_cast<double>(p.m) * static_cast<double>(p.n) *
                 static_cast<double>(p.k) * p.count;
    return total;
}

double blasMilliseconds(const std::vector<MatrixProduct>& products, int threads) {
    std::size_t a = 0, b = 0, c = 0;
    for (const MatrixProduct& p : products) {
        a = std::max(a, static_cast<std::size_t>(p.m * p.k));
        b = std::max(b, static_cast<std::size_t>(p.n * p.k));
        c = std::max(c, static_cast<std::size_t>(p.m * p.n));
    }
    std::mt19937 random(1);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> left(a), right(b), out(c);
    for (float& x : left)
        x = uniform(random);
    for (float& x : right)
        x = uniform(random);

    openblas_set_num_threads(threads);
    const auto start = std::chrono::steady_clock::now();
    for (const MatrixProduct& p : products) {
        for (int i = 0; i < p.count; ++i) {
            cblas_sgemm(CblasRowMajor, CblasNoTrans, p.transposeB ? CblasTrans : CblasNoTrans,
                        static_cast<blasint>(p.m), static_cast<blasint>(p.n),
                        static_cast<blasint>(p.k), 1.0f, left.data(), static_cast<blasint>(p.k),
                        right.data(), static_cast<blasint>(p.transposeB ? p.k : p.n), 0.0f,
                        out.data(), static_cast<blasint>(p.n));
        }
    }
    const double ms = millisecondsSince(start);
    openblas_set_num_threads(1);
    // OpenBLAS's own threads keep spinning for a while after their work (yielding, about 0.1 s at
    // its default timeout); whatever runs next would share the cores with them.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return ms;
}

double weightsStreamMilliseconds(const vesk::whisper::WhisperModel& model, int threads,
                                 uint64_t cacheBytes) {
    std::vector<const vesk::whisper::Weight*> weights;
    for (const vesk::whisper::Block& block : model.decoderBlocks) {
        for (const vesk::whisper::Weight* w :
             {&block.attn.query, &block.attn.key, &block.attn.value, &block.attn.out,
              &block.cross.query, &block.cross.out, &block.mlp0, &block.mlp2})
            weights.push_back(w);
    }
    weights.push_back(&model.tokenEmbedding);

    const std::vector<std::byte> cache(cacheBytes, std::byte{1});

    std::atomic<uint64_t> sink{0}; // an atomic total keeps the reads from being dropped
    // Thread `part` of `parts` reads its share of the rows of every matrix, and of the cache.
    auto pass = [&](int part, int parts) {
        uint64_t total = 0;
        for (const vesk::whisper::Weight* w : weights) {
            const int64_t first = w->rows * part / parts, last = w->rows * (part + 1) / parts;
            total += sumWords(w->row(first), static_cast<uint64_t>(last - first) * w->rowBytes);
        }
        const uint64_t first = cacheBytes * part / parts, last = cacheBytes * (part + 1) / parts;
        total += sumWords(cache.data() + first, last - first);
        sink += total;
    };
    pass(0, 1); // maps the pages in
    // The mean of many passes, like the engine's time per step: on a shared machine both then
    // take in the same share of interruptions.
    constexpr int kPasses = 100;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int part = 1; part < threads; ++part) {
        workers.emplace_back([&, part] {
            for (int i = 0; i < kPasses; ++i)
                pass(part, threads);
        });
    }
    for (int i = 0; i < kPasses; ++i)
        pass(0, threads);
    for (std::thread& worker : workers)
        worker.join();
    return millisecondsSince(start) / kPasses;
}

} // namespace bench
