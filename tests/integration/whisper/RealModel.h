#pragma once

#include <QString>
#include <QStringList>

// The real Whisper model the tests run, and speech to run it on.
namespace vesk::realmodel {

// The weights file: $VESK_TEST_WHISPER_MODEL, else where scripts/test-model installs it. Empty,
// with `problem` saying what to run, when there is none.
QString weightsFile(QString* problem);

// Installs the weights into `dataHome`'s models folder where the app's download puts them (the
// weights file linked, not copied, then a manifest, whose presence marks the model installed)
// and returns the model's name.
QString installInto(const QString& dataHome, const QString& weights);

// `text` spoken into `path` (16 kHz mono WAV): English by flite's slt voice, Spanish by
// espeak-ng's. Returns false when the synthesizer fails.
bool speak(const QString& text, const QString& language, const QString& path);

// Lower-case words, letters and apostrophes only (accents kept).
QStringList words(const QString& text);
int wordErrors(const QString& reference, const QString& hypothesis);

} // namespace vesk::realmodel
