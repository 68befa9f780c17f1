#pragma once

#include "platform/SoundPlayer.h"

#include <QStringList>

namespace vesk {

// Records the events it is asked to play; the desktop switch is whatever the test sets.
class FakeSoundPlayer final : public SoundPlayer {
  public:
    bool play(const QString& eventId) override {
        played << eventId;
        return playable;
    }
    bool eventSoundsEnabled() override { return desktopEventSounds; }

    QStringList played;
    bool desktopEventSounds = true;
    bool playable = true;
};

} // namespace vesk
