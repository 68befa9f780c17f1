/*
 * Maps the token ids of a speech model to text and back. The vocabulary size alone fixes the id
 * layout, which the constructor works out once and keeps beside the text pieces; later lookups
 * compare ids with that layout or search the pieces. Decoding joins the raw pieces first and
 * repairs the UTF-8 last.
 */
#include "whisper/Vocabulary.h"

#include "whisper/WhisperLanguages.h"

#include <cstdio>
#include <stdexcept>

namespace vesk::whisper {

std::optional<SpecialTokens> SpecialTokens::forVocabularySize(int vocabularySize) {
    if (vocabularySize != 51864 && vocabularySize != 51865 && vocabularySize != 51866)
        return std::nullopt;
    SpecialTokens t;
    const bool multilingual = vocabularySize >= 51865;
    t.eot = multilingual ? 50257 : 50256;
    t.sot = t.eot + 1;
    t.languageBegin = t.sot + 1;
    t.languageCount = languageCountForVocabulary(vocabularySize);
    // English-only models keep the 99 language slots in their id layout but use none of them.
    const int languageSlots = multilingual ? t.languageCount : 99;
    // For 51864 tokens, eot is 50256, languageBegin 50258, translate 50357 and timestampBegin
    // 50363; 1501 timestamps from there end at 51863, the last id. Without the unused slots, the
    // ids from here on would be 99 too low.
    t.translate = t.languageBegin + languageSlots;
    t.transcribe = t.translate + 1;
    t.startOfLm = t.transcribe + 1;
    t.startOfPrev = t.startOfLm + 1;
    t.noSpeech = t.startOfPrev + 1;
    t.noTimestamps = t.noSpeech + 1;
    t.timestampBegin = t.noTimestamps + 1;
    return t;
}

Vocabulary::Vocabulary(int vocabularySize, std::vector<std::string> textTokens)
    : size_(vocabularySize), text_(std::move(textTokens)) {
    const auto special = SpecialTokens::forVocabularySize(vocabularySize);
    if (!special) {
        throw std::invalid_argument("unsupported vocabulary size " +
                                    std::to_string(vocabularySize) +
                                    " (expected 51864, 51865 or 51866)");
    }
    special_ = *special;
    // Cutting the table at eot keeps find() from returning a special id. A shorter table stays as
    // it is, and bytes() gives an empty view for the ids it lacks.
    if (text_.size() > static_cast<std::size_t>(special_.eot))
        text_.resize(static_cast<std::size_t>(special_.eot));
}

std::optional<int> Vocabulary::languageToken(std::string_view code) const {
    const auto codes = languages();
    // The position in languages() is the offset from languageBegin, so the order of that list is
    // part of the id layout.
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == code)
            return special_.languageBegin + static_cast<int>(i);
    }
    return std::nullopt;
}

std::string_view Vocabulary::languageCode(int token) const {
    const int index = token - special_.languageBegin;
    if (index < 0 || index >= special_.languageCount)
        return {};
    return languages()[static_cast<std::size_t>(index)];
}

std::span<const std::string_view> Vocabulary::languages() const {
    return languageCodes(special_.languageCount);
}

std::string_view Vocabulary::bytes(int token) const {
    if (token < 0 || static_cast<std::size_t>(token) >= text_.size())
        return {};
    return text_[static_cast<std::size_t>(token)];
}

std::string Vocabulary::tokenText(int token) const {
    if (isText(token))
        return std::string(bytes(token));
    const SpecialTokens& s = special_;
    if (isTimestamp(token)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "<|%.2f|>", timestampSeconds(token));
        return buffer;
    }
    // With a languageCount of 0, the unused language slots fall through to the plain number at the
    // end, such as <|50258|>.
    if (!languageCode(token).empty())
        return "<|" + std::string(languageCode(token)) + "|>";
    if (token == s.eot)
        return "<|endoftext|>";
    if (token == s.sot)
        return "<|startoftranscript|>";
    if (token == s.translate)
        return "<|translate|>";
    if (token == s.transcribe)
        return "<|transcribe|>";
    if (token == s.startOfLm)
        return "<|startoflm|>";
    if (token == s.startOfPrev)
        return "<|startofprev|>";
    if (token == s.noSpeech)
        return "<|nospeech|>";
    if (token == s.noTimestamps)
        return "<|notimestamps|>";
    return "<|" + std::to_string(token) + "|>";
}

std::string Vocabulary::decode(std::span<const int> tokens, bool skipSpecial) const {
    std::string joined;
    for (int token : tokens) {
        if (isText(token))
            joined += bytes(token);
        else if (!skipSpecial)
            joined += tokenText(token);
    }
    // Repairing piece by piece would destroy a character split over two tokens: C3 and A9 are each
    // invalid alone but form one character together.
    return sanitizeUtf8(joined);
}

std::optional<int> Vocabulary::find(std::string_view text) const {
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == text)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

std::string sanitizeUtf8(std::string_view bytes) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // A length left at 0 marks a byte that cannot start a character: a continuation byte, C0
        // or C1 (always overlong), or F5 and above.
        int length = 0;
        unsigned int minimum = 0;
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, minimum = 0x10000;
        }
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= bytes.size();
        // The shift keeps the payload bits of the lead, masks 1F, 0F and 07 for lengths 2, 3 and
        // 4. E2 82 AC builds up as 2, 82, 20AC in hex.
        unsigned int codePoint = valid ? lead & (0xFFu >> (length + 1)) : 0;
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            codePoint = (codePoint << 6) | (next & 0x3Fu);
        }
        // The minimum rejects overlong forms: E0 80 80 decodes to 0, below 0x800.
        valid = valid && codePoint >= minimum && codePoint <= 0x10FFFF &&
                !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
        if (valid) {
            out.append(bytes.substr(i, static_cast<std::size_t>(length)));
            i += static_cast<std::size_t>(length);
        } else {
            // Only one byte is skipped, so a valid character right after a broken lead survives; a
            // cut-off E2 82 at the end yields two replacements.
            out += kReplacement;
            ++i;
        }
    }
    return out;
}

} // namespace vesk::whisper
