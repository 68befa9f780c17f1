/*
 * Works out the bar's label, badge and heights from the arguments alone, keeping nothing between
 * calls.
 */
#include "ui/bar/BarContent.h"

#include "state/AppState.h"
#include "state/Prefs.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace vesk::BarContent {

QString label(Phase phase) {
    return Phases::isBusy(phase) ? QStringLiteral("Vesk…") : QStringLiteral("Vesk");
}

std::optional<QString> badge(const AppState& state, const Prefs& prefs) {
    if (Phases::isBusy(state.phase())) {
        const std::optional<QString> target = state.pendingMode().target();
        if (!target)
            return std::nullopt;
        if (!state.needsHintToDecide())
            return target->toUpper();
        return prefs.pairA().toUpper() + QChar(0x2194) + prefs.pairB().toUpper();
    }
    const std::optional<QString> pin = state.sessionPin();
    if (pin)
        return pin->toUpper();
    return std::nullopt;
}

std::array<double, kWaveBars> waveHeights(float level, bool active) {
    static constexpr std::array<double, 5> kWeights{0.45, 0.8, 1.0, 0.75, 0.5};
    std::array<double, kWaveBars> heights{};
    // NaN is tested first because its comparisons are all false, so clamp would pass it through
    // into the heights.
    const double clamped = std::isnan(level) ? 0.05 : std::clamp<double>(level, 0.05, 1.0);
    // At level 0.5 the middle bar is 4 + 18 × 0.5 × 1.0 = 13 and the first 4 + 18 × 0.5 × 0.45 =
    // 8.05.
    for (int i = 0; i < kWaveBars; ++i)
        heights[i] = active ? 4.0 + 18.0 * clamped * kWeights[i % kWeights.size()] : 4.0;
    return heights;
}

double dotHeight(bool active, double pulse) {
    // A pulse outside 0 to 1 is clamped: 0.5 gives 14, while 1.4 gives 20.
    return active ? 8.0 + 12.0 * std::clamp(pulse, 0.0, 1.0) : 8.0;
}

} // namespace vesk::BarContent
