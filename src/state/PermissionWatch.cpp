/*
 * Counts each holder once by its address, so the watcher stops only after the last distinct one
 * leaves.
 */
#include "state/PermissionWatch.h"

#include "state/Permissions.h"

namespace vesk {

void PermissionWatch::hold(const void* holder) {
    holders_.insert(holder);
    permissions_.startWatching();
}

void PermissionWatch::release(const void* holder) {
    holders_.erase(holder);
    if (holders_.empty())
        permissions_.stopWatching();
}

} // namespace vesk
