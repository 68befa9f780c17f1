#pragma once

#include <QString>

// Filters the noise Whisper writes into transcripts: sound notes between asterisks or brackets,
// music notes, a transcript that is only a parenthesised remark, or only punctuation. Pure.
namespace vesk::SpokenText {

// The filtered text, or the empty string when nothing spoken is left.
QString from(const QString& text);

} // namespace vesk::SpokenText
