/*
 * Answers permission queries from memory once everything is granted, while a background look
 * checks for a grant taken away. Until then read() asks the probe directly, so a new grant shows
 * at once. Background results return to the main thread, where grants_ and lookPending_ are
 * changed. The probe pointer and its lock sit in a shared block that outlives the cache.
 */
#include "state/PermissionCache.h"

#include "base/MainThread.h"

#include <QPointer>

namespace vesk {

namespace {

bool allGranted(const PermissionGrants& grants) {
    return grants.microphone && grants.speech && grants.accessibility;
}

} // namespace

PermissionCache::PermissionCache(PermissionsProbe& probe, Executor executor, QObject* parent)
    : QObject(parent), executor_(executor ? std::move(executor) : threadPoolExecutor()) {
    shared_->probe = &probe;
}

PermissionCache::~PermissionCache() {
    // Waits for a look under way: it uses the probe, which may go right after the cache.
    std::lock_guard lock(shared_->lock);
    shared_->probe = nullptr;
}

std::optional<PermissionGrants> PermissionCache::look(Shared& shared) {
    std::lock_guard lock(shared.lock);
    // A null probe means the cache is gone, so a late task ends without touching it.
    if (!shared.probe)
        return std::nullopt;
    return shared.probe->read();
}

PermissionGrants PermissionCache::read() {
    if (!known_ || !allGranted(grants_)) {
        grants_ = look(*shared_).value_or(PermissionGrants{});
        known_ = true;
        return grants_;
    }
    lookInBackground();
    return grants_;
}

void PermissionCache::lookInBackground() {
    // Repeated reads share one look.
    if (lookPending_)
        return;
    lookPending_ = true;
    executor_([shared = shared_, self = QPointer<PermissionCache>(this)] {
        const std::optional<PermissionGrants> found = look(*shared);
        if (!found)
            return;
        MainThread::post([self, found = *found] {
            if (!self)
                return;
            self->lookPending_ = false;
            if (found == self->grants_)
                return;
            self->grants_ = found;
            emit self->changed();
        });
    });
}

} // namespace vesk
