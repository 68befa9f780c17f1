#pragma once

#include "base/Executor.h"
#include "base/LanguageAvailability.h"
#include "platform/SpeechBackend.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace vesk {

// Which languages the system recogniser can run entirely on this machine: a full scan for the
// language lists of the windows, and a cached per-language check for the application state's
// list of missing languages. Main thread only; the scan's recogniser queries run on a worker,
// and only while this object exists: its destructor waits for a scan that is asking the
// backend, so the backend may go right after it (Vesk can quit while it scans at start).
class SpeechAvailability : public QObject, public LanguageAvailability {
    Q_OBJECT
  public:
    // Runs a job off the main thread; tests may hold it back to look at a scan in flight.

    explicit SpeechAvailability(SpeechBackend& backend, Executor executor = {},
                                QObject* parent = nullptr);
    ~SpeechAvailability() override;

    // Starts a scan unless one is running. `completion` runs on the main thread with the
    // installed locale identifiers sorted by the names shown to the user; the completion of a
    // call made while a scan runs is never called (the running scan reports).
    void scan(std::function<void(const QStringList& installed)> completion) override;
    // Forgets the cached "not installed" answers, keeping the positive ones.
    void invalidate() override;
    // Whether the locale has an on-device model; asked once, then answered from the cache.
    bool hasOfflineModel(const QString& localeIdentifier) override;

    bool isScanning() const { return scanning_; }
    const QHash<QString, bool>& probeCache() const { return probeCache_; }

    // The installed locales among the backend's supported ones, sorted by display name. A
    // locale that is served by another locale's model (a region without its own model) is not
    // listed: only locales whose own model is on the machine count. Any thread.
    static QStringList installedLocales(SpeechBackend& backend);

  private:
    struct ScanGate;

    SpeechBackend& backend_;
    Executor executor_;
    std::shared_ptr<ScanGate> gate_;
    QHash<QString, bool> probeCache_;
    bool scanning_ = false;
};

} // namespace vesk
