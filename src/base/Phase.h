#pragma once

#include <QString>

namespace vesk {

// Where the dictation is: idle, then arming, recording, processing and inserting, or error for a
// moment after a failure.
enum class Phase { idle, arming, recording, processing, inserting, error };

namespace Phases {

inline QString rawValue(Phase phase) {
    switch (phase) {
    case Phase::idle:
        return QStringLiteral("idle");
    case Phase::arming:
        return QStringLiteral("arming");
    case Phase::recording:
        return QStringLiteral("recording");
    case Phase::processing:
        return QStringLiteral("processing");
    case Phase::inserting:
        return QStringLiteral("inserting");
    case Phase::error:
        return QStringLiteral("error");
    }
    return QString();
}

// A dictation is under way: a new press is not accepted.
inline bool isBusy(Phase phase) {
    return phase == Phase::arming || phase == Phase::recording || phase == Phase::processing ||
           phase == Phase::inserting;
}

} // namespace Phases

} // namespace vesk
