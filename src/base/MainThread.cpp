/*
 * Takes the thread of the QCoreApplication instance as the main one. Without an instance,
 * isCurrent() is false and post() drops the job.
 */
#include "base/MainThread.h"

#include <QCoreApplication>
#include <QThread>

namespace vesk::MainThread {

bool isCurrent() {
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

void post(std::function<void()> job) {
    // Queued even when called from the main thread, so the job never runs inside post().
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(job), Qt::QueuedConnection);
}

} // namespace vesk::MainThread
