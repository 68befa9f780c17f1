#include "whisper/LogMel.h"

namespace whisper {

LogMel computeLogMel(std::span<const float> samples, const MelFilters& filters, int) {
    LogMel mel;
    mel.n_mel = filters.n_mel;
    mel.n_frames = int32_t((samples.size() + kWindowSamples) / kHopLength);
    mel.data.assign(size_t(mel.n_mel) * size_t(mel.n_frames), 0.0f);
    return mel;
}

} // namespace whisper
