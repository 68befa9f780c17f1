/*
 * Turns the first transcription option that cannot be honoured into a BadArgument error saying
 * why; the checks run in a fixed order, so a later problem shows only once the earlier ones are
 * gone.
 */
#include "whisper/DecodingOptions.h"

#include "whisper/WhisperLanguages.h"

#include <cmath>

namespace vesk::whisper {

namespace {

// An empty result means no problem, so each refusal must carry text or validate would accept the
// options.
std::string problemWith(const DecodingOptions& o) {
    if (o.language && languageName(*o.language).empty())
        return "unknown language code \"" + *o.language + "\"";
    // NaN compares false with everything, so `< 0` alone would let it through; isfinite stops it,
    // and infinity too.
    if (!std::isfinite(o.temperature) || o.temperature < 0)
        return "the temperature must be 0 or more";
    if (!std::isfinite(o.temperatureIncrementOnFallback) || o.temperatureIncrementOnFallback < 0)
        return "the temperature increment must be 0 or more";
    if (o.temperatureFallbackCount < 0)
        return "the fallback count must be 0 or more";
    if (o.sampleLength < 1)
        return "the sample length must be at least 1";
    if (o.topK < 1)
        return "top-k must be at least 1";
    if (o.wordTimestamps)
        return "word timestamps are not supported by this engine";
    // The negated `>= 0` refuses NaN as well as -0.5; an absent limit skips the check.
    if (o.maxInitialTimestamp && !(*o.maxInitialTimestamp >= 0))
        return "the maximum initial timestamp must be 0 or more";
    if (o.maxWindowSeek && *o.maxWindowSeek < 0)
        return "the maximum window seek must be 0 or more";
    // Times are checked singly, not as pairs: {5, 12, 20} passes with its odd last start.
    for (double t : o.clipTimestamps) {
        if (!std::isfinite(t) || t < 0)
            return "clip timestamps must be seconds of 0 or more";
    }
    if (!std::isfinite(o.windowClipTime) || o.windowClipTime < 0)
        return "the window clip time must be 0 or more";
    if (o.concurrentWorkerCount && *o.concurrentWorkerCount < 1)
        return "the worker count must be at least 1";
    // Both ends are allowed: 0 and 30 pass, 30.5 and NaN do not.
    if (o.fittedWindowMargin && !(*o.fittedWindowMargin >= 0 && *o.fittedWindowMargin <= 30))
        return "the fitted window's margin must be 0 to 30 seconds";
    return {};
}

} // namespace

Result<void> validate(const DecodingOptions& options) {
    std::string problem = problemWith(options);
    if (!problem.empty())
        return Error{Error::Kind::BadArgument, std::move(problem)};
    return {};
}

} // namespace vesk::whisper
