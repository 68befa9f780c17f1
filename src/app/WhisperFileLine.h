#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace vesk {

class WhisperTranscriber;

// `vesk --transcribe FILE --engine whisper`: recognises the file with an installed Whisper
// model, loaded as a dictation loads it, and prints one line
//   whisper/NAME <TAB> lang CODE <TAB> SECONDS"s" <TAB> text
// like the system recogniser's lines. SECONDS runs from the request to the text, the model's
// load included. A model that is not installed is never downloaded here.
namespace WhisperFileLine {

// The line's fields, as printed; `language` is "-" when nothing was heard.
QString format(const QString& model, const QString& language, double seconds, const QString& text);

// Runs the recognition to its end (a local event loop) and writes the line, or
// "whisper/NAME<TAB>ERROR<TAB>why". Returns the exit status: 0 with a line of text (empty when
// nothing was heard), 1 when the model is missing or the recognition failed.
int run(WhisperTranscriber& whisper, const QString& model, const QString& filePath,
        const std::optional<QString>& language, const std::function<void(const QString&)>& write);

} // namespace WhisperFileLine
} // namespace vesk
