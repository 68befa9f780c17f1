#include "whisper/LogProbabilities.h"

#include "whisper/VectorMath.h"

#include <cmath>
#include <limits>

namespace vesk::whisper {

float logSumExp(std::span<const float> values, float shift) {
    const auto n = static_cast<int64_t>(values.size());
    const float largest = maxOf(values.data(), n);
    // Rounding is monotonic, so the largest shifted value is the shifted largest value.
    const float maximum = largest - shift;
    if (maximum == -std::numeric_limits<float>::infinity())
        return maximum;
    return maximum + static_cast<float>(std::log(sumExpShifted(values.data(), n, largest)));
}

} // namespace vesk::whisper
