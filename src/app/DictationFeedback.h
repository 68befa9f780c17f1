#pragma once

#include "base/Phase.h"

#include <QObject>

namespace vesk {

class AppState;
class DictationWindows;
class Sound;

// What the user sees and hears of a dictation beside the status line, following its phases:
// the floating bar shows while it records, the start sound (another one in write mode) plays
// when recording begins and the stop sound when it is finished; a dictation thrown away stops
// silently. Main thread only.
class DictationFeedback : public QObject {
    Q_OBJECT
  public:
    DictationFeedback(AppState& state, const Sound& sound, DictationWindows& windows,
                      QObject* parent = nullptr);

  private:
    void phaseChanged();

    AppState& state_;
    const Sound& sound_;
    DictationWindows& windows_;
    Phase phase_;
};

} // namespace vesk
