#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace whisper {

// A fixed set of worker threads for splitting one loop across cores. The calling thread takes a
// share of the work itself, so a pool of size 1 runs everything on the caller.
class ThreadPool {
  public:
    explicit ThreadPool(int threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    int size() const { return static_cast<int>(workers_.size()) + 1; }

    // Calls body(begin, end) on disjoint ranges covering [0, count), at most one range per
    // thread, and returns when all are done. Ranges are at least `grain` long.
    void parallelFor(int64_t count, const std::function<void(int64_t, int64_t)>& body,
                     int64_t grain = 1);

    // All cores of this machine.
    static int defaultThreadCount();

  private:
    void run(int index);

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(int64_t, int64_t)>* body_ = nullptr;
    int64_t count_ = 0;
    int parts_ = 0;
    int pending_ = 0;
    std::uint64_t generation_ = 0;
    bool stopping_ = false;
};

} // namespace whisper
