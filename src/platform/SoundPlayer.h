#pragma once

#include <QString>

namespace vesk {

// Plays the desktop's named interface sounds.
class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    // Starts playing the sound-theme event `eventId` (e.g. "device-added") and returns at once.
    // Returns whether playback started; a missing sound or audio server is not an error.
    virtual bool play(const QString& eventId) = 0;
    // The desktop's switch for interface event sounds; on when the desktop has no such switch.
    virtual bool eventSoundsEnabled() = 0;
};

} // namespace vesk
