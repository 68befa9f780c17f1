/*
 * Compares each new phase in AppState with the one before and acts only on entering or leaving the
 * recording phase, so a repeated signal for the same phase changes nothing.
 */
#include "app/DictationFeedback.h"

#include "app/DictationWindows.h"
#include "app/Sound.h"
#include "state/AppState.h"

namespace vesk {

DictationFeedback::DictationFeedback(AppState& state, const Sound& sound, DictationWindows& windows,
                                     QObject* parent)
    : QObject(parent), state_(state), sound_(sound), windows_(windows), phase_(state.phase()) {
    connect(&state_, &AppState::phaseChanged, this, &DictationFeedback::phaseChanged);
}

void DictationFeedback::phaseChanged() {
    const Phase was = phase_;
    phase_ = state_.phase();
    if (phase_ == Phase::recording && was != Phase::recording) {
        windows_.onBarVisibilityChange(true);
        sound_.play(state_.pendingMode().isWrite() ? Sound::Kind::startWrite : Sound::Kind::start);
    } else if (was == Phase::recording && phase_ != Phase::recording) {
        // The bar hides unless the user keeps it always shown.
        windows_.onBarVisibilityChange(false);
        // Finishing goes from recording to processing, while DictationController::discard() goes
        // straight to idle and so plays no sound.
        if (phase_ == Phase::processing)
            sound_.play(Sound::Kind::stop);
    }
}

} // namespace vesk
