#pragma once

#include "platform/SpeechBackend.h"

#include <QMap>
#include <mutex>
#include <vector>

namespace vesk {

// A speech backend whose locales, models and results a test sets up. Recognition tasks wait
// until the test finishes them (in any order, from any thread), unless a reply was set for the
// locale, which is then delivered at once.
class FakeSpeechBackend final : public SpeechBackend {
  public:
    struct LocaleSetup {
        QString reportedAs;   // the recogniser's own identifier
        bool onDevice = true; // its model is installed
        bool available = true;
    };

    struct StartedTask {
        QString locale;
        SpeechRequest request;
        SpeechReportHandler handler;
        std::shared_ptr<bool> cancelled;
    };

    SpeechAuthorization authorization = SpeechAuthorization::authorized;
    // The locale of the default recogniser; empty: there is none.
    QString defaultLocale = QStringLiteral("en-US");

    // Makes `requested` yield a recogniser reported as `reportedAs` (itself by default).
    void addLocale(const QString& requested, LocaleSetup setup);
    void addLocale(const QString& requested, bool onDevice = true) {
        addLocale(requested, LocaleSetup{{}, onDevice, true});
    }
    // Every task of this recogniser locale reports `reply` as soon as it starts.
    void setReply(const QString& locale, SpeechTaskReport reply);

    // Finishes the index-th started task with `report`.
    void finish(size_t index, const SpeechTaskReport& report);
    std::vector<StartedTask> started() const;
    // Every identifier a recogniser was asked for ("<default>" for the default one).
    QStringList recognizerRequests() const;

    static SpeechTaskReport text(const QString& text, QList<float> confidences = {0.5f});

    SpeechAuthorization authorizationStatus() const override { return authorization; }
    SpeechAuthorization requestAuthorization() override { return authorization; }
    QStringList supportedLocales() const override;
    std::shared_ptr<SpeechRecognizer> recognizer(const QString& localeIdentifier) override;
    std::shared_ptr<SpeechRecognizer> defaultRecognizer() override;

  private:
    friend class FakeSpeechRecognizer;
    std::shared_ptr<SpeechRecognitionTask>
    start(const QString& locale, const SpeechRequest& request, SpeechReportHandler handler);

    mutable std::recursive_mutex mutex_;
    QMap<QString, LocaleSetup> locales_;
    QMap<QString, SpeechTaskReport> replies_;
    std::vector<StartedTask> started_;
    QStringList requests_;
};

} // namespace vesk
