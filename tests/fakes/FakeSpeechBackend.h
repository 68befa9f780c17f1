#pragma once

#include "platform/SpeechBackend.h"

#include <QMap>
#include <memory>
#include <mutex>
#include <optional>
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

    // A live stream as a test drives it: it counts what it hears and waits for the test to end
    // it (or answers at once with the locale's stream reply).
    class Stream final : public SpeechStream {
      public:
        void append(std::span<const std::int16_t> samples, AudioFormat) override;
        void finish(SpeechReportHandler handler) override;
        void cancel() override;
        bool hasFailed() const override;

        // Ends the stream with `report` (calls the handler finish() was given).
        void end(const SpeechTaskReport& report);
        void fallBehind();

        std::size_t samplesHeard() const;
        bool isFinished() const;
        bool isCancelled() const;

      private:
        friend class FakeSpeechBackend;
        mutable std::mutex mutex_;
        std::optional<SpeechTaskReport> reply_;
        SpeechReportHandler handler_;
        std::size_t samples_ = 0;
        bool finished_ = false, cancelled_ = false, failed_ = false;
    };

    struct StartedStream {
        QString locale;
        std::shared_ptr<Stream> stream;
    };

    // Recognisers of these locales offer live streams.
    void enableStreams(const QString& locale);
    // Every stream of this recogniser locale reports `reply` as soon as it is finished.
    void setStreamReply(const QString& locale, SpeechTaskReport reply);
    std::vector<StartedStream> streams() const;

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
    std::shared_ptr<SpeechStream> startStream(const QString& locale);

    mutable std::recursive_mutex mutex_;
    QMap<QString, LocaleSetup> locales_;
    QMap<QString, SpeechTaskReport> replies_;
    std::vector<StartedTask> started_;
    QStringList streamLocales_;
    QMap<QString, SpeechTaskReport> streamReplies_;
    std::vector<StartedStream> streams_;
    QStringList requests_;
};

} // namespace vesk
