/*
 * Wraps Qt's global pool, which queues jobs while its threads are busy.
 */
#include "base/Executor.h"

#include <QThreadPool>

namespace vesk {

Executor threadPoolExecutor() {
    return [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); };
}

} // namespace vesk
