#pragma once

#include <functional>

namespace vesk::MainThread {

// Whether the caller runs on the application's main thread.
bool isCurrent();
// Runs `job` on the main thread's event loop, even when called from a worker.
void post(std::function<void()> job);

} // namespace vesk::MainThread
