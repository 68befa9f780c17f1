#pragma once

#include "platform/SoundPlayer.h"

#include <QString>

namespace vesk {

class Prefs;

// The short sounds of a dictation: one when recording starts (another one in write mode) and
// one when it is finished. Silent when the user turned sounds off or the desktop mutes event
// sounds. Main thread only.
class Sound {
  public:
    enum class Kind {
        start,      // a transcribe-mode recording has started
        startWrite, // a write-mode recording has started
        stop,       // a recording has been finished (not on discard)
    };

    Sound(const Prefs& prefs, SoundPlayer& player) : prefs_(prefs), player_(player) {}

    // The sound-theme event played for each kind: three short, distinct sounds.
    static QString eventId(Kind kind);

    // Starts the sound and returns at once.
    void play(Kind kind) const;
    // The desktop's setting for interface sound effects.
    bool interfaceSoundsOn() const { return player_.eventSoundsEnabled(); }

  private:
    const Prefs& prefs_;
    SoundPlayer& player_;
};

} // namespace vesk
