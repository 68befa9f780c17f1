#pragma once

#include "base/Phase.h"

#include <QString>
#include <array>
#include <optional>

namespace vesk {

class AppState;
class Prefs;

// What the floating bar shows, worked out from the state alone (the widget only draws it).
namespace BarContent {

inline constexpr int kWaveBars = 5;

// "Vesk…" while a dictation is under way, "Vesk" otherwise.
QString label(Phase phase);

// While a dictation is under way: the write target in upper case ("ES"), or the pair
// ("EN↔ES") while the target still depends on the speech, nothing when transcribing. Otherwise
// the session's pinned language in upper case, or nothing.
std::optional<QString> badge(const AppState& state, const Prefs& prefs);

// The heights of the waveform's bars: flat (4) when inactive; when active, following the level,
// which counts as at least 0.05 (and as 0.05 when it is not a number) and at most 1.
std::array<double, kWaveBars> waveHeights(float level, bool active);

// The pulsing dot's height at `pulse` (0 low, 1 high): 8, rising to 20 while active.
double dotHeight(bool active, double pulse);

} // namespace BarContent

} // namespace vesk
