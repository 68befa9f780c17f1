#pragma once

#include "base/OutputMode.h"
#include "platform/Clock.h"
#include "platform/InsertionBackend.h"

#include <QString>
#include <optional>

namespace vesk {

// One dictation, from the accepted press to its end: everything the controller decides from,
// and what the log reports of it. Times are the scheduler's clock.
struct Dictation {
    // Where the dictation stands; it ends after `writing` (or earlier, when thrown away).
    enum class Stage {
        recording,   // the microphone is open
        tail,        // the user ended it; the recording goes on for the tail
        recognising, // the recording is with speech to text
        writing,     // the text is being written at the caret and kept in the history
    };

    // Counts the dictations of this run from 1: tells a late answer for an earlier one apart.
    quint64 number = 0;
    Stage stage = Stage::recording;
    OutputMode mode = OutputMode::transcribe();
    // Write mode whose target the spoken language decides (the mode's target is provisional).
    bool targetFromSpeech = false;
    // Started by the hands-free key (or --toggle): only its next press ends it, releases of the
    // hold key do not.
    bool handsFree = false;
    // The window that had the focus at the press: the text goes there or nowhere.
    std::optional<FocusedWindow> focus;
    // The recording's file, once the tail has ended; deleted when the dictation ends.
    QString recording;
    // The microphone went away while recording; what it heard until then is still written.
    bool inputLost = false;
    // The text as recognised and cleaned (the log shows it only when asked to).
    QString text;
    // How the recogniser came to it ("live", "from the file (why)"), for the log.
    QString recognisedBy;

    Duration pressedAt{0};
    std::optional<Duration> recordingAt, releasedAt, tailEndedAt, textReadyAt, insertedAt, endedAt;
};

} // namespace vesk
