#include "whisper/ThreadPool.h"

#include <algorithm>

namespace whisper {

ThreadPool::ThreadPool(int threads) {
    for (int i = 1; i < std::max(threads, 1); ++i)
        workers_.emplace_back([this, i] { run(i); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

int ThreadPool::defaultThreadCount() {
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace {
void rangeOf(int64_t count, int parts, int index, int64_t& begin, int64_t& end) {
    begin = count * index / parts;
    end = count * (index + 1) / parts;
}
} // namespace

void ThreadPool::parallelFor(int64_t count, const std::function<void(int64_t, int64_t)>& body,
                             int64_t grain) {
    if (count <= 0)
        return;
    const int64_t maxParts = std::max<int64_t>(1, count / std::max<int64_t>(grain, 1));
    const int parts = static_cast<int>(std::min<int64_t>(size(), maxParts));
    if (parts == 1) {
        body(0, count);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        body_ = &body;
        count_ = count;
        parts_ = parts;
        pending_ = parts - 1;
        ++generation_;
    }
    wake_.notify_all();
    int64_t begin, end;
    rangeOf(count, parts, 0, begin, end);
    body(begin, end);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    body_ = nullptr;
}

void ThreadPool::run(int index) {
    std::uint64_t seen = 0;
    for (;;) {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_)
            return;
        seen = generation_;
        if (index >= parts_)
            continue;
        const auto* body = body_;
        int64_t begin, end;
        rangeOf(count_, parts_, index, begin, end);
        lock.unlock();
        (*body)(begin, end);
        lock.lock();
        if (--pending_ == 0)
            done_.notify_one();
    }
}

} // namespace whisper
