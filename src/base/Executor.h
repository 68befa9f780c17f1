#pragma once

#include <functional>

namespace vesk {

// Runs a job somewhere other than the calling thread. Work that must stay off the main thread
// (recognition scans, cleanup) takes one, so tests can run it inline or on a pool they drain.
using Executor = std::function<void(std::function<void()>)>;

// Qt's global thread pool: the app's default executor.
Executor threadPoolExecutor();

} // namespace vesk
