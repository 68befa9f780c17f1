#include "whisper/ThreadPool.h"

#include <algorithm>
#include <chrono>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace whisper {

namespace {

// Long enough to span the gap between two loops of a decoder step, short enough that an idle
// pool soon stops using the processor.
constexpr auto kSpin = std::chrono::microseconds(200);

void relax() {
#if defined(__x86_64__)
    _mm_pause();
#endif
}

// Returns the value of `a` once it differs from `old`: spins for a while, then sleeps.
template <typename T> T waitForChange(const std::atomic<T>& a, T old) {
    const auto deadline = std::chrono::steady_clock::now() + kSpin;
    for (int i = 1;; ++i) {
        const T now = a.load(std::memory_order_acquire);
        if (now != old)
            return now;
        relax();
        if (i % 256 == 0 && std::chrono::steady_clock::now() > deadline)
            break;
    }
    for (;;) {
        a.wait(old, std::memory_order_acquire);
        const T now = a.load(std::memory_order_acquire);
        if (now != old)
            return now;
    }
}

void rangeOf(int64_t count, int parts, int index, int64_t& begin, int64_t& end) {
    begin = count * index / parts;
    end = count * (index + 1) / parts;
}

} // namespace

ThreadPool::ThreadPool(int threads) : scratch_(static_cast<std::size_t>(std::max(threads, 1))) {
    for (int i = 1; i < std::max(threads, 1); ++i)
        workers_.emplace_back([this, i] { run(i); });
}

ThreadPool::~ThreadPool() {
    stopping_.store(true, std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

int ThreadPool::defaultThreadCount() {
    return std::max(1u, std::thread::hardware_concurrency());
}

float* ThreadPool::scratch(int part, std::size_t floats) {
    std::vector<float>& buffer = scratch_[static_cast<std::size_t>(part)];
    if (buffer.size() < floats)
        buffer.resize(floats);
    return buffer.data();
}

void ThreadPool::parallelFor(int64_t count, RangeBody body, int64_t grain) {
    parallelParts(
        count, [&](int, int64_t begin, int64_t end) { body(begin, end); }, grain);
}

void ThreadPool::parallelParts(int64_t count, PartBody body, int64_t grain) {
    if (count <= 0)
        return;
    const int64_t maxParts = std::max<int64_t>(1, count / std::max<int64_t>(grain, 1));
    const int parts = static_cast<int>(std::min<int64_t>(size(), maxParts));
    if (parts == 1) {
        body(0, 0, count);
        return;
    }
    body_ = &body;
    count_ = count;
    parts_ = parts;
    // Every worker answers every loop, even one it has no share in, so none can fall behind and
    // read the description of a later loop as its own.
    pending_.store(static_cast<int>(workers_.size()), std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    int64_t begin, end;
    rangeOf(count, parts, 0, begin, end);
    body(0, begin, end);
    for (int left = pending_.load(std::memory_order_acquire); left != 0;
         left = pending_.load(std::memory_order_acquire))
        waitForChange(pending_, left);
    body_ = nullptr;
}

void ThreadPool::run(int index) {
    uint32_t seen = 0;
    for (;;) {
        seen = waitForChange(generation_, seen);
        if (stopping_.load(std::memory_order_relaxed))
            return;
        if (index < parts_) {
            int64_t begin, end;
            rangeOf(count_, parts_, index, begin, end);
            (*body_)(index, begin, end);
        }
        if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            pending_.notify_one();
    }
}

} // namespace whisper
