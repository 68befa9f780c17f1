/*
 * Checks how a pair of languages picks the one to translate into, and how the usual-speech setting
 * turns into text and back. A pair is built from its two languages, the setting and the last
 * target used; the language heard is passed to target() on each call. The pair here is "es" then
 * "en", so a fixed setting for one side answers with the other, whatever was heard.
 */
#include "state/TranslatePair.h"

#include <gtest/gtest.h>

using namespace vesk;

using vesk::TranslatePair;
using vesk::UsualSpeech;
namespace UsualSpeeches = vesk::UsualSpeeches;

TEST(TranslatePair, TargetForHint) {
    struct Case {
        UsualSpeech usual;
        std::optional<QString> hint;
        std::optional<QString> lastTarget;
        QString expected;
    };
    // Under detect, a hint equal to one side gives the other side. Any other hint falls back to
    // lastTarget if that belongs to the pair, and then to the second language: "fr" heard with
    // "de" remembered gives "en".
    const Case cases[] = {
        {UsualSpeech::languageA, "en", "es", "en"},
        {UsualSpeech::languageA, std::nullopt, std::nullopt, "en"},
        {UsualSpeech::languageB, "es", "en", "es"},
        {UsualSpeech::languageB, std::nullopt, std::nullopt, "es"},
        {UsualSpeech::detect, "es", "es", "en"},
        {UsualSpeech::detect, "en", "en", "es"},
        {UsualSpeech::detect, "fr", "es", "es"},
        {UsualSpeech::detect, "fr", "de", "en"},
        {UsualSpeech::detect, std::nullopt, std::nullopt, "en"},
        {UsualSpeech::detect, "EN", "es", "es"}, // case matters: "EN" is neither language
    };
    for (const Case& c : cases) {
        const TranslatePair pair{"es", "en", c.usual, c.lastTarget};
        EXPECT_EQ(pair.target(c.hint), c.expected)
            << int(c.usual) << " " << c.hint.value_or("<none>").toStdString();
    }
}

TEST(TranslatePair, SameLanguageTwiceYieldsB) {
    EXPECT_EQ((TranslatePair{"es", "es", UsualSpeech::detect, std::nullopt}).target("es"), "es");
}

TEST(TranslatePair, RememberedTargetAndEquality) {
    EXPECT_EQ((TranslatePair{"es", "en", UsualSpeech::languageA, "es"}).rememberedTarget(), "es");
    // A remembered "de" is outside the pair, so the second language is returned instead.
    EXPECT_EQ((TranslatePair{"es", "en", UsualSpeech::languageA, "de"}).rememberedTarget(), "en");
    // An absent target and a present but null string must stay different, so equality has to
    // compare the optional and not just its text.
    EXPECT_NE((TranslatePair{"es", "en", UsualSpeech::languageA, std::nullopt}),
              (TranslatePair{"es", "en", UsualSpeech::languageA, QString()}));
}

TEST(UsualSpeech, RawValuesRoundTripAndNothingElseParses) {
    for (UsualSpeech value : UsualSpeeches::all)
        EXPECT_EQ(UsualSpeeches::fromRawValue(UsualSpeeches::rawValue(value)), value);
    EXPECT_EQ(UsualSpeeches::rawValue(UsualSpeech::languageB), "B");
    for (const char* raw : {"b", "Detect", "", "languageA"})
        EXPECT_EQ(UsualSpeeches::fromRawValue(QString(raw)), std::nullopt) << raw;
}
