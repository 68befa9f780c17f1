#pragma once

#include "audio/SpeechResampler.h"
#include "linux/PocketSphinxModel.h"
#include "platform/SpeechBackend.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace vesk {

// One utterance decoded while it is recorded, on the worker of a live PocketSphinx model: each
// captured buffer becomes a job there that converts it to 16 kHz mono and feeds the decoder, so
// neither the capture thread nor the main thread does any of that work. When the audio queued
// and not yet decoded grows beyond the allowed backlog the stream gives up (it reports an error
// at the end, and the caller recognises the file instead) rather than make the user wait. From
// the start of its utterance until it ends, is cancelled or is dropped, the stream holds the
// model's decoder; the file of a stream that gave up is decoded once it let go.
class PocketSphinxStream final : public SpeechStream,
                                 public std::enable_shared_from_this<PocketSphinxStream> {
  public:
    // `model` must outlive every job of the stream (the backend keeps its models for good).
    PocketSphinxStream(PocketSphinxModel& model, double maximumBacklogSeconds,
                       std::shared_ptr<std::atomic<int>> openStreams);
    ~PocketSphinxStream() override;

    // Queues the start of the utterance (loading the decoder if needed), favouring the user's
    // `words` (see PocketSphinxModel::useWords); called once.
    void begin(const QStringList& words = {});

    void append(std::span<const std::int16_t> samples, AudioFormat format) override;
    void finish(SpeechReportHandler handler) override;
    void cancel() override;
    bool hasFailed() const override { return failed_; }
    QString failureReason() const override;

  private:
    void fail(const QString& reason);
    // The stream fell behind: lets go of the decoder early (worker) so it can ready the file's
    // way while the user still speaks.
    void giveUp();
    // Worker thread: ends an utterance this stream left open.
    void close();

    PocketSphinxModel& model_;
    const PocketSphinxModel::LiveHolder holder_;
    const double maximumBacklogSeconds_;
    std::shared_ptr<std::atomic<int>> openStreams_;

    mutable std::mutex mutex_; // guards the four fields below
    double backlogSeconds_ = 0;
    bool ended_ = false; // finish() or cancel() was called
    SpeechReportHandler handler_;
    QString failureReason_;

    std::atomic<bool> failed_{false};
    std::atomic<bool> cancelled_{false};
    bool counted_ = true;

    // Worker thread only.
    bool started_ = false; // this stream's utterance is open on the decoder
    SpeechResampler resampler_;
    std::vector<std::int16_t> converted_;
    QString loadError_;
};

} // namespace vesk
