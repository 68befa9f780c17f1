/*
 * Checks that the ids of the special tokens follow from the vocabulary size alone, and that token
 * bytes come out as valid UTF-8 text. The first test builds its vocabularies with no token texts
 * at all; the second supplies five short byte strings, whose ids are their positions in the list.
 * The last one calls sanitizeUtf8 directly with malformed bytes.
 */
#include "whisper/Vocabulary.h"

#include <gtest/gtest.h>

using namespace vesk::whisper;

TEST(Vocabulary, SpecialTokensOfTheThreeVocabularySizes) {
    struct Row {
        int size, eot, sot, languages, translate, transcribe, startOfLm, startOfPrev, noSpeech,
            noTimestamps, timestampBegin;
        const char* lastLanguage;
    };
    const Row rows[] = {
        {51865, 50257, 50258, 99, 50358, 50359, 50360, 50361, 50362, 50363, 50364, "su"},
        {51864, 50256, 50257, 0, 50357, 50358, 50359, 50360, 50361, 50362, 50363, ""},
        {51866, 50257, 50258, 100, 50359, 50360, 50361, 50362, 50363, 50364, 50365, "yue"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.size);
        const Vocabulary v(r.size, {});
        const SpecialTokens& s = v.special();
        EXPECT_EQ(s.eot, r.eot);
        EXPECT_EQ(s.sot, r.sot);
        EXPECT_EQ(s.languageCount, r.languages);
        EXPECT_EQ(s.translate, r.translate);
        EXPECT_EQ(s.transcribe, r.transcribe);
        EXPECT_EQ(s.startOfLm, r.startOfLm);
        EXPECT_EQ(s.startOfPrev, r.startOfPrev);
        EXPECT_EQ(s.noSpeech, r.noSpeech);
        EXPECT_EQ(s.noTimestamps, r.noTimestamps);
        EXPECT_EQ(s.timestampBegin, r.timestampBegin);
        // 1501 timestamps of 0.02 s end the vocabulary at 30 s.
        EXPECT_EQ(r.size - s.timestampBegin, kTimestampCount);
        EXPECT_TRUE(v.isTimestamp(r.size - 1));
        EXPECT_DOUBLE_EQ(v.timestampSeconds(r.size - 1), 30.0);
        // 75 steps of 0.02 s make 1.50 s, and the text keeps both decimals.
        EXPECT_EQ(v.tokenText(s.timestampBegin + 75), "<|1.50|>");
        if (r.languages > 0) {
            // Language ids follow sot directly: with sot 50258, "en" is 50259 and "de" 50261, and
            // the last one, 50258 + 99 = 50357, sits just before translate.
            EXPECT_EQ(v.languageToken("en"), s.sot + 1);
            EXPECT_EQ(v.languageToken("de"), s.sot + 3);
            EXPECT_EQ(v.languageCode(s.translate - 1), r.lastLanguage);
            EXPECT_EQ(v.tokenText(s.sot + 1), "<|en|>");
        } else {
            EXPECT_FALSE(v.languageToken("en"));
            EXPECT_TRUE(v.languages().empty());
        }
    }
    EXPECT_EQ(Vocabulary(51865, {}).languageToken("haw"), 50259 + 93);
    // The 99 languages of this size end at "su"; "yue" is the hundredth, which only the row for
    // 51866 has.
    EXPECT_FALSE(Vocabulary(51865, {}).languageToken("yue"));
    EXPECT_THROW(Vocabulary(51000, {}), std::invalid_argument);
}

TEST(Vocabulary, DecodingJoinsBytesBeforeReadingUtf8) {
    // "é" is split over two byte tokens; "ñ" loses its second byte.
    const Vocabulary v(51865, {" caf", "\xC3", "\xA9", "!", " a\xC3"});
    const int eot = v.special().eot;
    const int en = *v.languageToken("en");
    EXPECT_EQ(v.decode(std::vector<int>{0, 1, 2, 3, eot}), " café!");
    EXPECT_EQ(v.decode(std::vector<int>{en, 0, 1, 2, eot}, false), "<|en|> café<|endoftext|>");
    // The lead byte that ends token 4 is followed by "!", not by a continuation byte, so it alone
    // becomes U+FFFD and the "!" survives.
    EXPECT_EQ(v.decode(std::vector<int>{4, 3}), " a\xEF\xBF\xBD!");
    EXPECT_EQ(v.decode(std::vector<int>{2, 1}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Vocabulary, SanitizeRejectsOverlongAndSurrogateSequences) {
    EXPECT_EQ(sanitizeUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD"); // overlong "/"
    // These three bytes would encode the surrogate U+D800; each byte is replaced on its own.
    EXPECT_EQ(sanitizeUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(sanitizeUtf8("\xF0\x9F\x8E\xB5 ok"), "\xF0\x9F\x8E\xB5 ok");
}
