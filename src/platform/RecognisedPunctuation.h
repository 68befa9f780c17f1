#pragma once

#include "platform/SpeechBackend.h"

#include <QString>

// What a recogniser that punctuates would have written, for a recogniser whose output is plain
// lower-case words (PocketSphinx): asked for its own punctuation, such a backend hands on its
// result through here.
namespace vesk::RecognisedPunctuation {

// `text` with the English pronoun "I" in capitals (also in "I'm", "I'll", "I've", "I'd") when
// `canonicalLocale` is English, and a full stop after the last word unless the text already
// ends in a mark. Empty text stays empty: nothing heard is not a sentence.
QString punctuated(const QString& text, const QString& canonicalLocale);

// The result with its text and its segments punctuated alike (the full stop on the last one).
SpeechRecognitionResult punctuated(SpeechRecognitionResult result, const QString& canonicalLocale);

} // namespace vesk::RecognisedPunctuation
