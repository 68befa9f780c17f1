#pragma once

#include <QString>

// A dictation written right after text already in a field must not run into it ("tonight" then
// "Please…" must not give "tonightPlease…"): a space goes first when the text before the caret
// ends a word and the dictation starts one. Pure.
namespace vesk::SeparatingSpace {

// `text` as it goes in after `before`, the last few characters in front of the place it goes
// (empty when nothing is there or nothing could be read): with a space in front when `before`
// ends in anything but a space, an opening bracket or mark (an inverted ¿ ¡, a straight quote
// that opens) or a format character alone, and `text` starts with a letter, a digit, a currency
// sign or an opening mark. Scripts written without spaces between words (Han, kana, Thai, …)
// get none on either side.
QString applied(const QString& before, const QString& text);

} // namespace vesk::SeparatingSpace
