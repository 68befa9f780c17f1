#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::whisper {

// Ids of the special tokens. They follow the text tokens in a fixed order; their positions depend
// only on the vocabulary size (English-only, multilingual, or large-v3 with one more language).
struct SpecialTokens {
    int eot = 0;
    int sot = 0;
    int languageBegin = 0; // first language token
    int languageCount = 0; // 0 for English-only models
    int translate = 0;
    int transcribe = 0;
    int startOfLm = 0;
    int startOfPrev = 0;
    int noSpeech = 0;
    int noTimestamps = 0;
    int timestampBegin = 0; // "<|0.00|>"; timestamps run to the end of the vocabulary

    // The layout for a model with `vocabularySize` tokens, or nothing for an unknown size.
    static std::optional<SpecialTokens> forVocabularySize(int vocabularySize);
};

// Seconds per timestamp token step.
inline constexpr double kTimestampStep = 0.02;
inline constexpr int kTimestampCount = 1501;

// The token table of one model: the bytes of every text token (byte-level BPE pieces, which may
// hold part of a UTF-8 character) and the special tokens.
class Vocabulary {
  public:
    // Throws std::invalid_argument for a vocabulary size of no known model. Entries of
    // `textTokens` at or past the end-of-text id are ignored: those ids are special tokens.
    Vocabulary(int vocabularySize, std::vector<std::string> textTokens);

    int size() const { return size_; }
    const SpecialTokens& special() const { return special_; }
    bool isMultilingual() const { return special_.languageCount > 0; }

    bool isText(int token) const { return token >= 0 && token < special_.eot; }
    bool isTimestamp(int token) const { return token >= special_.timestampBegin && token < size_; }
    double timestampSeconds(int token) const {
        return (token - special_.timestampBegin) * kTimestampStep;
    }

    // The token of a language code, or nothing when the model does not know it.
    std::optional<int> languageToken(std::string_view code) const;
    // The code of a language token, or an empty view.
    std::string_view languageCode(int token) const;
    std::span<const std::string_view> languages() const;

    // The raw bytes of a text token (empty for special or unknown tokens).
    std::string_view bytes(int token) const;
    // A printable form: text bytes, or "<|en|>", "<|transcribe|>", "<|1.50|>" and so on.
    std::string tokenText(int token) const;
    // Joins the bytes of the tokens and decodes them as UTF-8; invalid sequences (a character cut
    // between windows, say) become U+FFFD. Special tokens are left out when `skipSpecial`.
    std::string decode(std::span<const int> tokens, bool skipSpecial = true) const;

    // The text token whose bytes are exactly `text`, if any.
    std::optional<int> find(std::string_view text) const;

  private:
    int size_;
    SpecialTokens special_;
    std::vector<std::string> text_;
};

// Replaces every invalid UTF-8 sequence of `bytes` by U+FFFD.
std::string sanitizeUtf8(std::string_view bytes);

} // namespace vesk::whisper
