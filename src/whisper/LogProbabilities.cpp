#include "whisper/LogProbabilities.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace whisper {

float logSumExp(std::span<const float> values, float shift) {
    constexpr float kNegInf = -std::numeric_limits<float>::infinity();
    float largest = kNegInf;
    for (float v : values)
        largest = std::max(largest, v);
    // Rounding is monotonic, so the largest shifted value is the shifted largest value.
    const float maximum = largest - shift;
    if (maximum == kNegInf)
        return kNegInf;
    double sum = 0;
    for (float v : values)
        sum += std::exp(static_cast<double>((v - shift) - maximum));
    return maximum + static_cast<float>(std::log(sum));
}

} // namespace whisper
