#pragma once

#include "hotkey/HotKeyChoice.h"

#include <QString>
#include <optional>

namespace vesk {

class AppState;

// The five steps of the first-run walkthrough: welcome, microphone, speech recognition,
// accessibility, and a first dictation.
namespace OnboardingSteps {

inline constexpr int kCount = 5;
inline constexpr int kTryIt = 4;

QString title(int step);
QString body(int step, HotKeyChoice holdKey);
// The status shown once the step's grant is there; empty for the steps without a grant.
QString grantedText(int step);
// The grant a step asks for, as the state has it; nothing for the welcome and try-it steps.
std::optional<bool> granted(int step, const AppState& state);
// "Start", "Next" once the step's grant is there, else what pressing will do; "Done" last.
QString primaryTitle(int step, bool granted);

} // namespace OnboardingSteps

} // namespace vesk
