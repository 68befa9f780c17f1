#include "whisper/ThreadPool.h"

#include <algorithm>
#include <chrono>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vesk::whisper {

namespace {

// Long enough to span the gap between two loops of a decoder step, short enough that an idle
// pool soon stops using the processor, and that a thread waiting on one that lost its core to
// another process soon gives its own up.
constexpr auto kSpin = std::chrono::microseconds(20);
// Under KeepAwake: longer than sampling a token from the logits of the largest vocabulary, still
// short enough that a pause in the decoding soon gives the cores back.
constexpr auto kAwakeSpin = std::chrono::microseconds(1000);

void relax() {
#if defined(__x86_64__)
    _mm_pause();
#endif
}

void rangeOf(int64_t count, int parts, int index, int64_t& begin, int64_t& end) {
    begin = count * index / parts;
    end = count * (index + 1) / parts;
}

} // namespace

void ThreadPool::Signal::store(uint32_t value) {
    value_.store(value, std::memory_order_seq_cst);
    wakeSleepers();
}

void ThreadPool::Signal::increment() {
    value_.fetch_add(1, std::memory_order_seq_cst);
    wakeSleepers();
}

void ThreadPool::Signal::wakeSleepers() {
    // A sleeper counts itself before it checks the value under the lock: either it sees the new
    // value, or it is counted here and woken.
    if (sleepers_.load(std::memory_order_seq_cst) > 0) {
        { const std::lock_guard lock(mutex_); }
        changed_.notify_all();
    }
}

uint32_t ThreadPool::Signal::waitForChange(uint32_t old, std::chrono::microseconds spin) {
    const auto deadline = std::chrono::steady_clock::now() + spin;
    for (int i = 1;; ++i) {
        const uint32_t now = load();
        if (now != old)
            return now;
        relax();
        if (i % 64 == 0 && std::chrono::steady_clock::now() > deadline)
            break;
    }
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return value_.load(std::memory_order_seq_cst) != old; });
    sleepers_.fetch_sub(1, std::memory_order_relaxed);
    return load();
}

ThreadPool::ThreadPool(int threads) : scratch_(static_cast<std::size_t>(std::max(threads, 1))) {
    for (int i = 1; i < std::max(threads, 1); ++i)
        workers_.emplace_back([this, i] { run(i); });
}

ThreadPool::~ThreadPool() {
    stopping_.store(true, std::memory_order_relaxed);
    generation_.store(generation_.load() + 1);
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

float* ThreadPool::sharedScratch(std::size_t floats) {
    if (shared_.size() < floats)
        shared_.resize(floats);
    return shared_.data();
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
    const uint32_t done = finished_.load() + static_cast<uint32_t>(workers_.size());
    generation_.store(generation_.load() + 1);
    int64_t begin, end;
    rangeOf(count, parts, 0, begin, end);
    body(0, begin, end);
    for (uint32_t now = finished_.load(); now != done;)
        now = finished_.waitForChange(now, kSpin);
    body_ = nullptr;
}

void ThreadPool::run(int index) {
    uint32_t seen = 0; // the generation the pool starts at
    for (;;) {
        seen = generation_.waitForChange(
            seen, awake_.load(std::memory_order_relaxed) > 0 ? kAwakeSpin : kSpin);
        if (stopping_.load(std::memory_order_relaxed))
            return;
        if (index < parts_) {
            int64_t begin, end;
            rangeOf(count_, parts_, index, begin, end);
            (*body_)(index, begin, end);
        }
        finished_.increment();
    }
}

} // namespace vesk::whisper
