// CLD2's guesses through the calibrated mapping, and the dictation rules of Languages on top.
#include "linux/Cld2LanguageDetector.h"
#include "stt/Languages.h"

#include <gtest/gtest.h>

using namespace vesk;

using vesk::Cld2LanguageDetector;
namespace Languages = vesk::Languages;
using Languages::Hypothesis;

TEST(Cld2LanguageDetector, DetectNamesTheLanguageOfWholeSentences) {
    const Cld2LanguageDetector detector;
    // Each pair is the expected code and a sentence. The last one has spaces and a newline around
    // it, which must not change the answer; trimmed, it is 14 characters long, just above the 11
    // that give nothing in the next test.
    const std::pair<const char*, const char*> cases[] = {
        {"es", "Necesito que me envíes el informe antes del viernes por favor."},
        {"es", "Recuérdame comprar leche y pan de camino a casa."},
        {"en", "I think we should meet tomorrow at noon."},
        {"pt", "Obrigado pela ajuda, até amanhã."},
        {"fr", "Nous allons au cinéma ce soir avec des amis."},
        {"it", "Vorrei prenotare un tavolo per due persone stasera."},
        {"de", "Ich möchte morgen früh nach Berlin fahren."},
        {"de", "  Das ist gut so\n"},
    };
    for (const auto& [language, text] : cases)
        EXPECT_EQ(Languages::detect(detector, QString::fromUtf8(text)), language) << text;
}

TEST(Cld2LanguageDetector, DetectGivesNothingForShortMixedOrLanguagelessText) {
    const Cld2LanguageDetector detector;
    // The first two are too short, the next three mix Spanish with English, and the others carry
    // no sentence to judge: a repeated word, digits, product names, a link and nothing at all.
    const char* cases[] = {
        "abcdefghijk",                  // 11 characters
        "   Hola amigos   \n\n\t     ", // 11 characters once trimmed
        "The meeting es a las cinco de la tarde okay",
        "Okay, vamos a hacer el deploy del backend today.",
        "I told him que no podía venir porque estaba enfermo.",
        "ok ok ok ok ok ok",
        "1234 5678 9012",
        "Microsoft Teams Zoom Slack",
        "https://example.com/a/b",
        "",
    };
    // The answer must be no language at all, not an unlikely guess.
    for (const char* text : cases)
        EXPECT_EQ(Languages::detect(detector, QString::fromUtf8(text)), std::nullopt) << text;
}

TEST(Cld2LanguageDetector, HypothesesAreProbabilitiesMostLikelyFirst) {
    const Cld2LanguageDetector detector;
    const auto guesses =
        detector.hypotheses("We need to fix the login bug before the release goes out.");
    // Stops the test here when there are no guesses, because front() on an empty list is
    // undefined.
    ASSERT_FALSE(guesses.empty());
    EXPECT_LE(guesses.size(), 2u);
    EXPECT_EQ(guesses.front().language, "en");
    for (const Hypothesis& h : guesses) {
        // Zero is excluded: a language with no likelihood must not be listed.
        EXPECT_GT(h.probability, 0.0);
        EXPECT_LE(h.probability, 1.0);
    }
    // A lone high surrogate is not valid UTF-16. No language is expected for it, only that the
    // call returns and keeps to two guesses.
    EXPECT_TRUE(detector.hypotheses(QString(QChar(0xD800)) + "broken surrogate text").size() <= 2);
}
