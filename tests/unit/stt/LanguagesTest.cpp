#include "stt/Languages.h"

#include <gtest/gtest.h>

using namespace vesk;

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
    // Aliases are matched on the whole string without regard to case. Otherwise the text is split
    // at "-" and "_", and the first piece that isn't empty is lower-cased, so "-de" gives "de" and
    // "--__" gives nothing.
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
    // The winning code is cut to its primary subtag before it is returned.
    EXPECT_EQ(Languages::confidentLanguage(H{{"zh-Hant", 0.9}}), "zh");
    // The most probable wins whatever the order; a tie keeps the first.
    EXPECT_EQ(Languages::confidentLanguage(H{{"es", 0.2}, {"pt", 0.7}}), "pt");
    EXPECT_EQ(Languages::confidentLanguage(H{{"es", 0.7}, {"pt", 0.7}}), "es");
}

// Without a translation (the command line) the names are English.
TEST(Languages, DisplayName) {
    const std::pair<const char*, const char*> cases[] = {
        {"pt", "Portuguese"}, {"de", "German"}, {"es", "Spanish"},    {"ja", "Japanese"},
        {"nl", "Dutch"},      {"qq", "QQ"},     {"PT", "Portuguese"}, {"", ""},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(Languages::displayName(code), QString::fromUtf8(name)) << code;
}
