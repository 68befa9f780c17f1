/*
 * Holds the languages a model can be asked for and answers three questions from vocabulary size or
 * code: how many languages there are, which codes they have, and what a code is called in English.
 * One table fixed at compile time feeds the codes and the names. A count such as the one
 * languageCountForVocabulary returns makes languageCodes give that many entries from the front of
 * the table.
 */
#include "whisper/WhisperLanguages.h"

#include <algorithm>
#include <array>

namespace vesk::whisper {

namespace {

struct Language {
    std::string_view code;
    std::string_view name;
};

// The position of an entry carries meaning, so new entries must not be sorted in. "yue" has to
// stay last: a 99-language model takes the first 99 entries and so leaves out just that one.
constexpr std::array<Language, 100> kLanguages = {{
    {"en", "english"},        {"zh", "chinese"},     {"de", "german"},        {"es", "spanish"},
    {"ru", "russian"},        {"ko", "korean"},      {"fr", "french"},        {"ja", "japanese"},
    {"pt", "portuguese"},     {"tr", "turkish"},     {"pl", "polish"},        {"ca", "catalan"},
    {"nl", "dutch"},          {"ar", "arabic"},      {"sv", "swedish"},       {"it", "italian"},
    {"id", "indonesian"},     {"hi", "hindi"},       {"fi", "finnish"},       {"vi", "vietnamese"},
    {"he", "hebrew"},         {"uk", "ukrainian"},   {"el", "greek"},         {"ms", "malay"},
    {"cs", "czech"},          {"ro", "romanian"},    {"da", "danish"},        {"hu", "hungarian"},
    {"ta", "tamil"},          {"no", "norwegian"},   {"th", "thai"},          {"ur", "urdu"},
    {"hr", "croatian"},       {"bg", "bulgarian"},   {"lt", "lithuanian"},    {"la", "latin"},
    {"mi", "maori"},          {"ml", "malayalam"},   {"cy", "welsh"},         {"sk", "slovak"},
    {"te", "telugu"},         {"fa", "persian"},     {"lv", "latvian"},       {"bn", "bengali"},
    {"sr", "serbian"},        {"az", "azerbaijani"}, {"sl", "slovenian"},     {"kn", "kannada"},
    {"et", "estonian"},       {"mk", "macedonian"},  {"br", "breton"},        {"eu", "basque"},
    {"is", "icelandic"},      {"hy", "armenian"},    {"ne", "nepali"},        {"mn", "mongolian"},
    {"bs", "bosnian"},        {"kk", "kazakh"},      {"sq", "albanian"},      {"sw", "swahili"},
    {"gl", "galician"},       {"mr", "marathi"},     {"pa", "punjabi"},       {"si", "sinhala"},
    {"km", "khmer"},          {"sn", "shona"},       {"yo", "yoruba"},        {"so", "somali"},
    {"af", "afrikaans"},      {"oc", "occitan"},     {"ka", "georgian"},      {"be", "belarusian"},
    {"tg", "tajik"},          {"sd", "sindhi"},      {"gu", "gujarati"},      {"am", "amharic"},
    {"yi", "yiddish"},        {"lo", "lao"},         {"uz", "uzbek"},         {"fo", "faroese"},
    {"ht", "haitian creole"}, {"ps", "pashto"},      {"tk", "turkmen"},       {"nn", "nynorsk"},
    {"mt", "maltese"},        {"sa", "sanskrit"},    {"lb", "luxembourgish"}, {"my", "myanmar"},
    {"bo", "tibetan"},        {"tl", "tagalog"},     {"mg", "malagasy"},      {"as", "assamese"},
    {"tt", "tatar"},          {"haw", "hawaiian"},   {"ln", "lingala"},       {"ha", "hausa"},
    {"ba", "bashkir"},        {"jw", "javanese"},    {"su", "sundanese"},     {"yue", "cantonese"},
}};

// A span of codes needs them side by side in memory, while the table alternates code and name, so
// the codes are copied out at compile time.
constexpr auto kCodes = [] {
    std::array<std::string_view, kLanguages.size()> codes{};
    for (std::size_t i = 0; i < kLanguages.size(); ++i)
        codes[i] = kLanguages[i].code;
    return codes;
}();

} // namespace

std::span<const std::string_view> languageCodes(int count) {
    // This test has to come before the cast: -1 as an unsigned size would be huge, and the minimum
    // below would then return all 100 codes.
    if (count <= 0)
        return {};
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(count), kCodes.size());
    return std::span<const std::string_view>(kCodes.data(), n);
}

int languageCountForVocabulary(int vocabularySize) {
    // 51864: English-only; 51865: 99 languages; 51866: 100 (large-v3 adds "yue").
    switch (vocabularySize) {
    case 51865:
        return 99;
    case 51866:
        return 100;
    // Covers the English-only size and sizes not listed here; languageCodes turns the 0 into an
    // empty span.
    default:
        return 0;
    }
}

std::string_view languageName(std::string_view code) {
    for (const Language& language : kLanguages) {
        // The match is exact and case-sensitive: "de" is found, "DE" is not.
        if (language.code == code)
            return language.name;
    }
    return {};
}

} // namespace vesk::whisper
