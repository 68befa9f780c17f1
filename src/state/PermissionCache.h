#pragma once

#include "base/Executor.h"
#include "platform/PermissionsProbe.h"

#include <QObject>
#include <memory>
#include <mutex>
#include <optional>

namespace vesk {

// Keeps the permission grants current without making a key press wait for the desktop's
// services. The first read looks at once; after that read() answers from what the last look
// found and starts a fresh look in the background, whose answer arrives as changed() when it
// differs. Only when something is missing does read() look again at once: that press would
// fail otherwise (a microphone plugged in a moment ago must work on the first try).
// read() and changed() belong to the main thread; the looks run on `executor`, one at a time.
class PermissionCache final : public QObject, public PermissionsProbe {
    Q_OBJECT
  public:
    // `probe` is the blocking look (the desktop's services); it must outlive the cache.
    explicit PermissionCache(PermissionsProbe& probe, Executor executor = {},
                             QObject* parent = nullptr);
    ~PermissionCache() override;

    PermissionGrants read() override;

  signals:
    // A look in the background found other grants than the last one.
    void changed();

  private:
    // What a look in the background shares with the cache, which may be gone when it ends.
    struct Shared {
        std::mutex lock; // one look at a time: the probe is not made for two threads at once
        PermissionsProbe* probe = nullptr; // cleared (under the lock) when the cache goes
    };
    static std::optional<PermissionGrants> look(Shared& shared);
    void lookInBackground();

    Executor executor_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    PermissionGrants grants_;
    bool known_ = false;
    bool lookPending_ = false;
};

} // namespace vesk
