/*
 * Tests the rules that turn raw decoder logits into a token and judge the finished window. Small
 * hand-made vocabularies and scripted logits go through the filter, the sampler and the language
 * detector, while the quality checks get scores and text directly. The filter edits the logits in
 * place and may return their total, which has to agree with what it leaves behind. Most cases are
 * table rows naming tokens that must end up forbidden or permitted.
 */
#include "whisper/LanguageDetector.h"
#include "whisper/LogProbabilities.h"
#include "whisper/LogitFilter.h"
#include "whisper/TokenSampler.h"
#include "whisper/WindowQuality.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <set>

using namespace vesk::whisper;

namespace {

constexpr int kVocab = 51865;
constexpr int kEot = 50257;
constexpr int kTs = 50364; // <|0.00|>

// Text tokens 0..9 of a small vocabulary; 0 is a space, 5 a lone "(".
Vocabulary vocabulary() {
    // The last two pieces are the two halves of the UTF-8 bytes of "♪", so neither is a whole
    // character by itself.
    return Vocabulary(kVocab, {" ", " the", " cat", "s", "!", "(", " (", "♪", "\xE2\x99", "\xAA"});
}

bool allowed(const std::vector<float>& logits, int token) {
    // A forbidden token is recognised by a logit that is no longer finite, so every scripted
    // starting value must be finite.
    return std::isfinite(logits[static_cast<std::size_t>(token)]);
}

// Logits with a chosen value for a few tokens and -5 elsewhere.
std::vector<float> scripted(std::initializer_list<std::pair<int, float>> values) {
    std::vector<float> logits(kVocab, -5.0f);
    for (auto [token, value] : values)
        logits[static_cast<std::size_t>(token)] = value;
    return logits;
}

} // namespace

TEST(LogitFilter, SuppressionTable) {
    const Vocabulary v = vocabulary();
    const SpecialTokens& s = v.special();
    struct Row {
        const char* name;
        LogitFilter::Config config;
        std::vector<int> sampled;
        std::vector<int> forbidden;
        std::vector<int> permitted;
    };
    LogitFilter::Config plain{.timestamps = false};
    LogitFilter::Config blank{.timestamps = false, .suppressBlank = true};
    // The list mixes an ordinary token, 3, with -1, which asks for the non-speech set as well. The
    // matching row therefore expects 3 and also 5 to 8 to be forbidden, though only 3 was named.
    LogitFilter::Config symbols{.timestamps = false, .suppressTokens = std::vector<int>{3, -1}};
    LogitFilter::Config stamps{.timestamps = true};
    const Row rows[] = {
        {"specials are never sampled",
         plain,
         {1},
         {s.sot, s.translate, s.transcribe, s.startOfLm, s.startOfPrev, s.noSpeech, s.noTimestamps,
          s.languageBegin, s.languageBegin + 98, kTs, kVocab - 1},
         {0, 1, kEot}},
        {"blank allowed when not asked", plain, {}, {}, {0, kEot}},
        {"blank forbidden on the first token", blank, {}, {0, kEot}, {1}},
        {"blank allowed after the first token", blank, {1}, {}, {0, kEot}},
        {"asked-for and non-speech symbols", symbols, {1}, {3, 5, 6, 7, 8}, {1, 2, 4, 9, kEot}},
        {"timestamps on: notimestamps forbidden, stamps allowed",
         stamps,
         {kTs, 1},
         {s.noTimestamps, s.sot},
         {kTs + 1, kTs + 1500, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LogitFilter filter(v, row.config);
        std::vector<float> logits = scripted({{1, 9.0f}});
        // The history decides which rules apply: an empty one means the first token of the window,
        // the only place where the blank rule forbids the space and the end token.
        filter.apply(logits, row.sampled);
        for (int t : row.forbidden)
            EXPECT_FALSE(allowed(logits, t)) << t;
        for (int t : row.permitted)
            EXPECT_TRUE(allowed(logits, t)) << t;
    }
}

TEST(LogitFilter, TimestampRulesTable) {
    const Vocabulary v = vocabulary();
    struct Row {
        const char* name;
        std::optional<double> maxInitial;
        std::vector<int> sampled;
        std::vector<float> logits;
        std::vector<int> forbidden;
        std::vector<int> permitted;
    };
    // Values are chosen so that one rule decides each row. In the maximum-initial row, 1.0 second
    // permits kTs + 50 and forbids kTs + 51, so one step is 0.02 seconds. In the later-closing row
    // the timestamps together reach about 2.9, below the 4 of token 1, so text stays permitted and
    // only the order rule shows.
    const Row rows[] = {
        {"a window opens with a timestamp",
         std::nullopt,
         {},
         scripted({{1, 9.0f}}),
         {0, 1, kEot},
         {kTs, kTs + 1500}},
        {"the first timestamp is at most the maximum initial one",
         1.0,
         {},
         scripted({{1, 9.0f}}),
         {kTs + 51, kTs + 1500},
         {kTs, kTs + 50}},
        {"after an opening timestamp, text follows",
         std::nullopt,
         {kTs + 10},
         scripted({{kTs + 20, 3.0f}, {1, 4.0f}}),
         {kTs + 10, kTs + 20},
         {1, kEot}},
        {"text then a closing timestamp: the next is a timestamp or the end",
         std::nullopt,
         {kTs + 10, 1, kTs + 30},
         scripted({{1, 9.0f}, {kEot, 9.0f}}),
         {1, 2, kTs + 29},
         {kTs + 30, kEot}},
        {"after a closed pair, text follows",
         std::nullopt,
         {kTs, 1, kTs + 30, kTs + 30},
         scripted({{1, 9.0f}}),
         {kTs + 30, kTs + 40},
         {1, kEot}},
        {"a closing timestamp is later than its opening",
         std::nullopt,
         {kTs + 10, 1},
         scripted({{1, 4.0f}, {kTs + 11, 2.0f}}),
         {kTs + 10, kTs + 5},
         {kTs + 11, 2}},
        // Each timestamp is less likely than " the", but together they beat it.
        {"timestamps forced when their total beats every text token",
         std::nullopt,
         {kTs, 1, 2},
         [] {
             auto l = scripted({{1, 2.0f}});
             // The 1500 stamps after kTs get 0 each, so their total is about log(1500) = 7.3,
             // which beats the 2 of token 1 although no single stamp does. In the next row the
             // stamps stay at -5, total about 2.3, and lose to 9.
             for (int t = kTs + 1; t < kVocab; ++t)
                 l[static_cast<std::size_t>(t)] = 0.0f;
             return l;
         }(),
         {1, 2, kEot},
         {kTs + 5}},
        {"text kept when one text token beats all timestamps",
         std::nullopt,
         {kTs, 1, 2},
         scripted({{1, 9.0f}}),
         {},
         {1, kTs + 5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LogitFilter filter(v, {.timestamps = true, .maxInitialTimestamp = row.maxInitial});
        // Copied because the filter overwrites its input and the rows are constant.
        std::vector<float> logits = row.logits;
        // What the rules hand the sampler must be the total of the logits as they leave.
        if (const auto total = filter.apply(logits, row.sampled)) {
            // The comparison is exact, so the filter has to sum in a way that gives the same
            // result as logSumExp. Rows for which it returns no total skip this check.
            EXPECT_EQ(*total, logSumExp(logits));
        }
        for (int t : row.forbidden)
            EXPECT_FALSE(allowed(logits, t)) << t;
        for (int t : row.permitted)
            EXPECT_TRUE(allowed(logits, t)) << t;
    }
}

TEST(LogitFilter, NonSpeechTokensUseWholeSymbolsAndFirstPiecesOfMusicNotes) {
    // "♪" is one token here; "♫" only exists as its first two bytes.
    const Vocabulary v(kVocab, {"(", " (", "((", "a", "♪", "\xE2\x99", " -", " '"});
    const std::vector<int> tokens = nonSpeechTokens(v);
    // Only token 3, a plain letter, is left out. The result is expected in ascending order, and a
    // leading space does not save a symbol from the list.
    EXPECT_EQ(tokens, (std::vector<int>{0, 1, 2, 4, 5, 6, 7}));
}

TEST(TokenSampler, GreedyTakesTheBestAndSamplingStaysInTheTopK) {
    const std::vector<float> logits = {1.0f, 3.0f, 2.5f, -std::numeric_limits<float>::infinity(),
                                       2.9f};
    // Temperature 0 means greedy choice, so the top-k of 5 and the seed have no effect on the
    // token.
    TokenSampler greedy(0.0, 5, 1);
    const SampledToken best = greedy.sample(logits);
    EXPECT_EQ(best.token, 1);
    // The log probability is taken over all the logits: 20.1 / 53.2 gives about -0.97. The token
    // at minus infinity adds nothing to the sum.
    EXPECT_NEAR(
        best.logProb,
        std::log(std::exp(3.0) / (std::exp(1.0) + std::exp(3.0) + std::exp(2.5) + std::exp(2.9))),
        1e-6);

    // With a top-k of 1 even sampling at temperature 1 can only return the best token.
    TokenSampler one(1.0, 1, 7);
    EXPECT_EQ(one.sample(logits).token, 1);

    TokenSampler a(1.0, 2, 42), b(1.0, 2, 42);
    std::set<int> seen;
    // Tokens 1 and 4 have logits 3.0 and 2.9, so each is drawn about half the time, and 200 draws
    // practically ensure that both appear.
    for (int i = 0; i < 200; ++i) {
        const int token = a.sample(logits).token;
        EXPECT_EQ(token, b.sample(logits).token); // the same seed repeats the draw
        seen.insert(token);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 4}));
}

TEST(WindowQuality, FallbackAndSilenceTable) {
    const DecodingOptions options; // thresholds 2.4, -1.0, -1.5, 0.6
    struct Row {
        const char* name;
        WindowScore score;
        bool fallback;
        bool silence;
    };
    // Scores are listed as average log probability, compression ratio, first-token log probability
    // and no-speech probability. Failing values lie just past their thresholds, such as 2.5
    // against 2.4. The silence row would fail on both probabilities, yet expects no fallback,
    // because silence takes precedence over a retry.
    const Row rows[] = {
        {"good text", {-0.3, 1.2, -0.2, 0.1}, false, false},
        {"repetitive text", {-0.3, 2.5, -0.2, 0.1}, true, false},
        {"improbable text", {-1.2, 1.2, -0.2, 0.1}, true, false},
        {"improbable first token", {-0.3, 1.2, -1.6, 0.1}, true, false},
        {"no first token", {-0.3, 1.2, std::nullopt, 0.1}, false, false},
        {"silence: no speech and improbable text", {-1.2, 1.2, -2.0, 0.7}, false, true},
        {"likely no speech but confident text", {-0.5, 1.2, -0.2, 0.7}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(needsFallback(row.score, options), row.fallback);
        EXPECT_EQ(isSilence(row.score, options), row.silence);
    }
}

TEST(WindowQuality, CompressionRatioSeesRepetition) {
    // Empty text has a defined ratio of 0, which stays below the fallback threshold.
    EXPECT_EQ(compressionRatio(""), 0.0);
    EXPECT_LT(compressionRatio("The quick brown fox jumps over the lazy dog."), 2.4);
    std::string loop;
    for (int i = 0; i < 20; ++i)
        loop += " I don't know.";
    EXPECT_GT(compressionRatio(loop), 2.4);
}

TEST(LanguageDetector, PicksTheMostLikelyAllowedLanguage) {
    const Vocabulary v = vocabulary();
    const int en = *v.languageToken("en"), de = *v.languageToken("de"), es = *v.languageToken("es");
    // A text token scores highest of all: only language tokens count.
    const auto logits = scripted({{1, 20.0f}, {de, 5.0f}, {en, 4.0f}, {es, 4.0f}});
    // An empty candidate list allows every language.
    const LanguageGuess any = detectLanguage(logits, v, {});
    EXPECT_EQ(any.code, "de");
    EXPECT_EQ(any.token, de);
    // "de" holds about 148 of a total near 258, roughly 0.57, since "en" and "es" add about 55
    // each and the rest almost nothing.
    EXPECT_GT(any.probability, 0.4);
    // The probability is shared among the candidates only, so two equal scores give 0.5 each. "es"
    // is listed first to show that list order does not settle the tie.
    const LanguageGuess pair = detectLanguage(logits, v, {"es", "en"});
    EXPECT_EQ(pair.code, "en"); // ties go to the earlier token
    EXPECT_NEAR(pair.probability, 0.5, 1e-6);
    // With this vocabulary size the answer is "en", even though "de" scores higher in the same
    // logits.
    EXPECT_EQ(detectLanguage(logits, Vocabulary(51864, {}), {}).code, "en");
}
