#pragma once

#include "base/LanguageAvailability.h"

#include <QMap>
#include <QSet>
#include <optional>

namespace vesk {

// Installed languages set by the test. A scan stays open until the test calls finishScan(), so
// tests can look at the state while it runs; a second scan meanwhile is dropped, as the real
// one does.
class FakeLanguageAvailability final : public LanguageAvailability {
  public:
    void scan(std::function<void(const QStringList&)> completion) override {
        ++scansStarted;
        if (pending_)
            return;
        pending_ = std::move(completion);
    }
    void invalidate() override { ++invalidations; }
    bool hasOfflineModel(const QString& id) override {
        ++probes;
        return installed.contains(id);
    }

    bool scanning() const { return pending_.has_value(); }
    void finishScan() {
        if (!pending_)
            return;
        auto completion = std::move(*pending_);
        pending_.reset();
        completion(installed);
    }

    QStringList installed;
    int scansStarted = 0;
    int invalidations = 0;
    int probes = 0;

  private:
    std::optional<std::function<void(const QStringList&)>> pending_;
};

} // namespace vesk
