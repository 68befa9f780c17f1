/*
 * Finds out which locales can be recognised offline and remembers the answers in probeCache_.
 * scan() questions the backend about its whole list through the executor, then refills the cache
 * and calls the completion on the main thread. hasOfflineModel() answers for one locale from that
 * cache or asks the backend directly. The shared ScanGate keeps a running scan and the destructor
 * apart.
 */
#include "stt/SpeechAvailability.h"

#include "stt/LocaleNames.h"

#include <QCollator>
#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace vesk {

// Between a scan on its worker and the availability object: the scan asks the backend only
// while the object lives, and the object's destructor waits while the scan is asking it.
struct SpeechAvailability::ScanGate {
    std::mutex mutex;
    std::condition_variable done;
    bool scanning = false;
    bool ownerGone = false;
};

SpeechAvailability::SpeechAvailability(SpeechBackend& backend, Executor executor, QObject* parent)
    : QObject(parent), backend_(backend), executor_(std::move(executor)),
      gate_(std::make_shared<ScanGate>()) {
    if (!executor_)
        executor_ = threadPoolExecutor();
}

// A scan that has not begun will see ownerGone and leave the backend alone; one already asking is
// waited for. The wait releases the lock, so the worker can clear its flag.
SpeechAvailability::~SpeechAvailability() {
    std::unique_lock lock(gate_->mutex);
    gate_->ownerGone = true;
    gate_->done.wait(lock, [gate = gate_.get()] { return !gate->scanning; });
}

QStringList SpeechAvailability::installedLocales(SpeechBackend& backend) {
    QStringList installed;
    for (const QString& identifier : backend.supportedLocales()) {
        // The identifier must match as well: a locale answered by a recogniser with another
        // identifier is not listed.
        const auto recognizer = backend.recognizer(identifier);
        if (recognizer && recognizer->supportsOnDeviceRecognition() &&
            recognizer->localeIdentifier() == identifier)
            installed << identifier;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The order follows the displayed names, not the codes: in English, "en-US" (English) comes
    // before "de" (German).
    std::stable_sort(installed.begin(), installed.end(), [&](const QString& a, const QString& b) {
        return collator.compare(LocaleNames::displayName(a), LocaleNames::displayName(b)) < 0;
    });
    return installed;
}

void SpeechAvailability::scan(std::function<void(const QStringList&)> completion) {
    // The flag stays set until the result reaches the main thread, while the gate's own flag
    // covers only the questions to the backend. A call made meanwhile returns without running its
    // completion.
    if (scanning_)
        return;
    scanning_ = true;
    QPointer<SpeechAvailability> self(this);
    SpeechBackend* backend = &backend_;
    executor_([self, backend, gate = gate_, completion = std::move(completion)] {
        {
            std::lock_guard lock(gate->mutex);
            if (gate->ownerGone)
                return; // and the backend may be gone too
            gate->scanning = true;
        }
        const QStringList installed = installedLocales(*backend);
        {
            std::lock_guard lock(gate->mutex);
            gate->scanning = false;
        }
        gate->done.notify_all();
        // Back on the main thread; nothing happens once the availability object is gone.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, installed, completion] {
                if (!self)
                    return;
                self->scanning_ = false;
                // Locales the scan did not find lose their entry rather than getting false, so
                // hasOfflineModel() asks the backend about them again.
                self->probeCache_.clear();
                for (const QString& identifier : installed)
                    self->probeCache_.insert(identifier, true);
                if (completion)
                    completion(installed);
            },
            Qt::QueuedConnection);
    });
}

// Forgets only the negative answers, so that a model installed since then is noticed; positive
// ones stay until the next scan.
void SpeechAvailability::invalidate() {
    probeCache_.removeIf([](const auto& entry) { return !entry.value(); });
}

bool SpeechAvailability::hasOfflineModel(const QString& localeIdentifier) {
    if (const auto cached = probeCache_.constFind(localeIdentifier); cached != probeCache_.cend())
        return *cached;
    const auto recognizer = backend_.recognizer(localeIdentifier);
    const bool installed = recognizer && recognizer->supportsOnDeviceRecognition();
    probeCache_.insert(localeIdentifier, installed);
    return installed;
}

} // namespace vesk
