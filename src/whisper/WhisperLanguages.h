#pragma once

#include <span>
#include <string_view>

namespace vesk::whisper {

// Language codes in the order of their tokens after the start-of-transcript token. Models with
// the large-v3 vocabulary know one more language ("yue") at the end.
std::span<const std::string_view> languageCodes(int count);

// Number of language tokens of a multilingual vocabulary of `vocabularySize` tokens: 99 for the
// classic multilingual size, 100 for large-v3; 0 for English-only models.
int languageCountForVocabulary(int vocabularySize);

// The English name of a language code ("de" -> "german"), or an empty view when unknown.
std::string_view languageName(std::string_view code);

} // namespace vesk::whisper
