#pragma once

#include "hotkey/HotKeyChoice.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vesk {

class AppState;

// The five steps of the first-run walkthrough: welcome, microphone, speech recognition,
// accessibility, and a first dictation.
namespace OnboardingSteps {

inline constexpr int kCount = 5;
inline constexpr int kTryIt = 4;

QString title(int step);
// The step's name where it is not shown as a title ("Welcome" for the first).
QString name(int step);
// Every step's name, in order.
QStringList names();
QString body(int step, HotKeyChoice holdKey);
// What the desktop showed Vesk, for the statuses of the granted steps.
struct Found {
    // The input a recording opens (its description); nothing when it cannot be told.
    std::optional<QString> microphone;
    // The locale identifiers the recogniser has a model for, and whether they are known yet
    // (false while they are looked for).
    QStringList languages;
    bool languagesKnown = false;
};

// The status shown once the step's grant is there, naming what was found; empty for the steps
// without a grant.
QString grantedText(int step, const Found& found);
// The grant a step asks for, as the state has it; nothing for the welcome and try-it steps.
std::optional<bool> granted(int step, const AppState& state);
// "Start", "Next" once the step's grant is there, else what pressing will do; "Done" last.
QString primaryTitle(int step, bool granted);

} // namespace OnboardingSteps

} // namespace vesk
