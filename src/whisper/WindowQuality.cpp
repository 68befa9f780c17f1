/*
 * Scores a decoded window and applies the thresholds from the options to decide whether it is
 * silence or should be decoded again.
 */
#include "whisper/WindowQuality.h"

#include <vector>
#include <zlib.h>

namespace vesk::whisper {

double compressionRatio(std::string_view text) {
    if (text.empty())
        return 0;
    // compressBound gives the worst-case size, so the output fits even when the text does not
    // shrink. compress then overwrites size with the bytes really used.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<Bytef> compressed(size);
    if (compress(compressed.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
                 static_cast<uLong>(text.size())) != Z_OK ||
        size == 0) {
        return 0;
    }
    return static_cast<double>(text.size()) / static_cast<double>(size);
}

bool isSilence(const WindowScore& score, const DecodingOptions& options) {
    return score.noSpeechProb > options.noSpeechThreshold &&
           score.averageLogProb < options.logProbThreshold;
}

bool needsFallback(const WindowScore& score, const DecodingOptions& options) {
    if (isSilence(score, options))
        return false;
    if (score.compressionRatio > options.compressionRatioThreshold)
        return true;
    if (score.averageLogProb < options.logProbThreshold)
        return true;
    // Without a first token this rule does not apply.
    return score.firstTokenLogProb && *score.firstTokenLogProb < options.firstTokenLogProbThreshold;
}

} // namespace vesk::whisper
