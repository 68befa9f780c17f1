#include "stt/SpeechAvailability.h"

#include "stt/LocaleNames.h"

#include <QCollator>
#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace vesk {

SpeechAvailability::SpeechAvailability(SpeechBackend& backend, Executor executor, QObject* parent)
    : QObject(parent), backend_(backend), executor_(std::move(executor)) {
    if (!executor_)
        executor_ = threadPoolExecutor();
}

QStringList SpeechAvailability::installedLocales(SpeechBackend& backend) {
    QStringList installed;
    for (const QString& identifier : backend.supportedLocales()) {
        const auto recognizer = backend.recognizer(identifier);
        if (recognizer && recognizer->supportsOnDeviceRecognition() &&
            recognizer->localeIdentifier() == identifier)
            installed << identifier;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(installed.begin(), installed.end(), [&](const QString& a, const QString& b) {
        return collator.compare(LocaleNames::displayName(a), LocaleNames::displayName(b)) < 0;
    });
    return installed;
}

void SpeechAvailability::scan(std::function<void(const QStringList&)> completion) {
    if (scanning_)
        return;
    scanning_ = true;
    QPointer<SpeechAvailability> self(this);
    SpeechBackend* backend = &backend_;
    executor_([self, backend, completion = std::move(completion)] {
        const QStringList installed = installedLocales(*backend);
        // Back on the main thread; nothing happens once the availability object is gone.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, installed, completion] {
                if (!self)
                    return;
                self->scanning_ = false;
                self->probeCache_.clear();
                for (const QString& identifier : installed)
                    self->probeCache_.insert(identifier, true);
                if (completion)
                    completion(installed);
            },
            Qt::QueuedConnection);
    });
}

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
