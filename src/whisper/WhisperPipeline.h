#pragma once

#include "whisper/DecodingOptions.h"
#include "whisper/Encoder.h"
#include "whisper/Result.h"
#include "whisper/Transcription.h"
#include "whisper/TuningOptions.h"
#include "whisper/WhisperModel.h"

#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace vesk::whisper {

// A loaded model ready to transcribe. Transcriptions keep all their working memory to
// themselves, so one pipeline serves concurrent calls.
class WhisperPipeline {
  public:
    // threads 0: all cores.
    static Result<std::shared_ptr<const WhisperPipeline>> load(const std::filesystem::path& model,
                                                               int threads = 0);
    WhisperPipeline(std::shared_ptr<const WhisperModel> model, int threads = 0);

    const WhisperModel& model() const { return *model_; }
    int threads() const { return threads_; }

    // 16 kHz mono samples in, segments in order out. Errors: options that cannot be honoured
    // (Kind::BadArgument), cancellation (Kind::Cancelled, checked between layers and tokens) and
    // a model that computes values that are not numbers (Kind::Corrupt). `stats` and `tuning`
    // are for the benchmark.
    Result<std::vector<SegmentResult>> transcribe(std::span<const float> samples,
                                                  const DecodingOptions& options,
                                                  const CancelCheck& cancelled = {},
                                                  TranscriptionStats* stats = nullptr,
                                                  const TuningOptions& tuning = {}) const;

  private:
    Result<void> check(const DecodingOptions& options, const TuningOptions& tuning) const;
    // One pass over the audio in windows of the tuning's size; adds to `stats`.
    Result<std::vector<SegmentResult>> transcribeIn(std::span<const float> samples,
                                                    const DecodingOptions& options,
                                                    const TuningOptions& tuning,
                                                    const CancelCheck& cancelled,
                                                    TranscriptionStats& stats) const;

    std::shared_ptr<const WhisperModel> model_;
    int threads_;
};

} // namespace vesk::whisper
