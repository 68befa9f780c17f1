#include "stt/Languages.h"

#include <gtest/gtest.h>

namespace Languages = vesk::Languages;
using Languages::Hypothesis;

TEST(Languages, OffersSixLanguagesInOrder) {
    EXPECT_EQ(Languages::all(), QStringList({"es", "en", "pt", "fr", "it", "de"}));
}

TEST(Languages, PrimarySubtag) {
    struct Case {
        std::optional<QString> input;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"Mixed", std::nullopt},
        {"AUTO", std::nullopt},
        {"auto-detect", std::nullopt},
        {"English", "en"},
        {"GERMAN", "de"},
        {"pt-BR", "pt"},
        {"pt_BR", "pt"},
        {"zh_Hans_CN", "zh"},
        {"-de", "de"},
        {"--__", std::nullopt},
        // Only the whole string is an alias; the first piece is not looked up again.
        {"english-us", "english"},
        {"ES", "es"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Languages::primarySubtag(c.input), c.expected)
            << c.input.value_or("<none>").toStdString();
}

TEST(Languages, ConfidentLanguageAcceptsFromExactlyTheThreshold) {
    using H = std::vector<Hypothesis>;
    EXPECT_EQ(Languages::confidentLanguage(H{}), std::nullopt);
    EXPECT_EQ(Languages::confidentLanguage(H{{"en", 0.64}}), std::nullopt);
    EXPECT_EQ(Languages::confidentLanguage(H{{"en", 0.65}}), "en");
    EXPECT_EQ(Languages::confidentLanguage(H{{"zh-Hant", 0.9}}), "zh");
    // The most probable wins whatever the order; a tie keeps the first.
    EXPECT_EQ(Languages::confidentLanguage(H{{"es", 0.2}, {"pt", 0.7}}), "pt");
    EXPECT_EQ(Languages::confidentLanguage(H{{"es", 0.7}, {"pt", 0.7}}), "es");
}

TEST(Languages, DetectNamesTheLanguageOfWholeSentences) {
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
        EXPECT_EQ(Languages::detect(QString::fromUtf8(text)), language) << text;
}

TEST(Languages, DetectGivesNothingForShortMixedOrLanguagelessText) {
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
    for (const char* text : cases)
        EXPECT_EQ(Languages::detect(QString::fromUtf8(text)), std::nullopt) << text;
}

TEST(Languages, HypothesesAreProbabilitiesMostLikelyFirst) {
    const auto guesses =
        Languages::hypotheses("We need to fix the login bug before the release goes out.");
    ASSERT_FALSE(guesses.empty());
    EXPECT_LE(guesses.size(), 2u);
    EXPECT_EQ(guesses.front().language, "en");
    for (const Hypothesis& h : guesses) {
        EXPECT_GT(h.probability, 0.0);
        EXPECT_LE(h.probability, 1.0);
    }
    EXPECT_TRUE(Languages::hypotheses(QString(QChar(0xD800)) + "broken surrogate text").size() <=
                2);
}

TEST(Languages, DisplayName) {
    const std::pair<const char*, const char*> cases[] = {
        {"pt", "Português"},
        {"de", "Deutsch"},
        {"es", "Español"},
        {"ja", "Japanese"},
        {"nl", "Dutch"},
        {"qq", "QQ"},
        {"PT", "Portuguese"}, // exact match only for the native names
        {"", ""},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(Languages::displayName(code), QString::fromUtf8(name)) << code;
}
