#pragma once

#include "platform/TranslationBackend.h"

#include <mutex>
#include <vector>

namespace vesk {

// A translator whose installed pairs and answers a test sets. It answers at once, on the
// calling thread, and remembers every text it was asked to translate.
class FakeTranslationBackend final : public TranslationBackend {
  public:
    struct Request {
        QString text;
        QString source;
        QString target;
    };

    bool installed = true;
    QList<TranslationDirection> pairs;
    // The answer to each text; by default the text marked with its direction, "es>en: hola".
    std::function<TranslationReply(const Request&)> reply;

    bool isInstalled() const override { return installed; }
    QList<TranslationDirection> installedPairs() const override { return pairs; }

    void translate(const QString& text, const QString& source, const QString& target,
                   TranslationHandler done) override {
        const Request request{text, source, target};
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        done(reply ? reply(request)
                   : TranslationReply::translated(source + ">" + target + ": " + text));
    }

    std::vector<Request> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
};

} // namespace vesk
