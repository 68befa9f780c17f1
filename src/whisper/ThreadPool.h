#pragma once

#include "whisper/FunctionRef.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace vesk::whisper {

// A fixed set of worker threads for splitting one loop across cores. The calling thread takes a
// share of the work itself, so a pool of size 1 runs everything on the caller.
//
// A decoder step runs a few dozen short loops one after another, so handing out a loop has to
// cost less than waking a sleeping thread: between loops the workers spin briefly before they
// sleep, and the caller spins while it waits for the last share. Sleeping goes through a
// condition variable, which gives the core away at once (a yielding wait would queue behind
// every other busy process on the machine).
class ThreadPool {
  public:
    // body(part, begin, end): `part` is 0 .. size()-1, unique among the ranges of one loop.
    using PartBody = FunctionRef<void(int, int64_t, int64_t)>;
    using RangeBody = FunctionRef<void(int64_t, int64_t)>;

    explicit ThreadPool(int threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    int size() const { return static_cast<int>(workers_.size()) + 1; }

    // Calls body on disjoint ranges covering [0, count), at most one range per thread, and
    // returns when all are done. Ranges are at least `grain` long.
    void parallelFor(int64_t count, RangeBody body, int64_t grain = 1);
    void parallelParts(int64_t count, PartBody body, int64_t grain = 1);

    // A buffer of at least `floats` values that only the range with this part number uses. Kept
    // between loops, so kernels reuse it instead of allocating on every call.
    float* scratch(int part, std::size_t floats);
    // A buffer every range of a loop may read, filled by an earlier loop (weights converted once
    // for all threads). Valid until the next call.
    float* sharedScratch(std::size_t floats);

    // All cores of this machine.
    static int defaultThreadCount();

    // While one exists, the workers wait for the next loop much longer before they sleep: for a
    // run of loops with short serial work between them (a decoder's tokens, each sampled on the
    // calling thread), where waking a sleeping worker would cost more than the work it takes.
    class KeepAwake {
      public:
        explicit KeepAwake(ThreadPool& pool) : pool_(pool) { pool_.awake_.fetch_add(1); }
        ~KeepAwake() { pool_.awake_.fetch_sub(1); }
        KeepAwake(const KeepAwake&) = delete;
        KeepAwake& operator=(const KeepAwake&) = delete;

      private:
        ThreadPool& pool_;
    };

  private:
    // An atomic counter that threads wait on to change: spinning first, then sleeping.
    class Signal {
      public:
        uint32_t load() const { return value_.load(std::memory_order_acquire); }
        void store(uint32_t value);
        void increment();
        // Returns the new value once it differs from `old`; spins for `spin` before it sleeps.
        uint32_t waitForChange(uint32_t old, std::chrono::microseconds spin);

      private:
        void wakeSleepers();

        std::atomic<uint32_t> value_{0};
        std::atomic<int> sleepers_{0};
        std::mutex mutex_;
        std::condition_variable changed_;
    };

    void run(int index);

    std::vector<std::thread> workers_;
    std::vector<std::vector<float>> scratch_;
    std::vector<float> shared_;
    // The loop being handed out; written before `generation_` moves on.
    const PartBody* body_ = nullptr;
    int64_t count_ = 0;
    int parts_ = 0;
    Signal generation_;
    Signal finished_; // workers done with the current loop
    std::atomic<bool> stopping_{false};
    std::atomic<int> awake_{0}; // KeepAwake objects alive
};

} // namespace vesk::whisper
