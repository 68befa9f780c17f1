#pragma once

#include "base/OutputMode.h"

#include <QString>
#include <optional>

namespace vesk {

// The outcome of one recognition, as the finishing steps insert and the history keeps it.
struct TranscriptResult {
    // The text to insert: dictionary and cleanup applied, translated first in write mode.
    QString insertedText;
    // The recogniser's own text, before cleanup and translation.
    QString rawModelText;
    // The spoken language the Whisper engine reported (primary subtag, e.g. "es"); nothing on
    // the system recogniser path or when the engine reported none.
    std::optional<QString> spokenLanguageHint;
    OutputMode mode = OutputMode::transcribe();
    // The requested target of write mode; nothing in transcribe mode.
    std::optional<QString> targetLanguage;
    // What produced the text: the recogniser's name, or the Whisper model name (with the
    // translator's name appended when the text was translated).
    QString modelName;
    // How the system recogniser came to the text, for the log ("live", "from the file (why)");
    // empty on the Whisper path.
    QString recognisedBy;

    friend bool operator==(const TranscriptResult&, const TranscriptResult&) = default;
};

} // namespace vesk
