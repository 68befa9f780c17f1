#include "platform/RecognisedPunctuation.h"

#include <gtest/gtest.h>

using namespace vesk;

namespace {

struct Case {
    const char* heard;
    const char* locale;
    const char* written;
};

} // namespace

TEST(RecognisedPunctuation, CapitalisesThePronounAndEndsTheUtteranceWithAFullStop) {
    const Case cases[] = {
        // The plain words of a dictation become a sentence.
        {"the weather is nice today and i would like to go for a walk", "en-US",
         "the weather is nice today and I would like to go for a walk."},
        {"i", "en-GB", "I."},
        // Contractions of the pronoun, with either apostrophe; other words with an "i" stay.
        {"i'm sure i'll see what i've got if i'd known", "en-US",
         "I'm sure I'll see what I've got if I'd known."},
        {"i’m here", "en-US", "I’m here."},
        {"it is mini i.e. in it's ill", "en-US", "it is mini i.e. in it's ill."},
        {"pi is wi fi ii", "en-US", "pi is wi fi ii."},
        // A mark already there is kept, with nothing after it.
        {"is it you?", "en-US", "is it you?"},
        {"stop!", "en-US", "stop!"},
        {"and then, ", "en-US", "and then,"},
        {"wait…", "en-US", "wait…"},
        // An apostrophe ends a word, not the sentence.
        {"the players'", "en-US", "the players'."},
        // Nothing heard stays nothing.
        {"", "en-US", ""},
        {"   ", "en-US", ""},
        // Other languages get the full stop only: the capital pronoun is English.
        {"hola y adiós i", "es-ES", "hola y adiós i."},
        {"¿qué tal?", "es-MX", "¿qué tal?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecognisedPunctuation::punctuated(QString::fromUtf8(c.heard), c.locale),
                  QString::fromUtf8(c.written))
            << c.heard << " (" << c.locale << ")";
    }
}

TEST(RecognisedPunctuation, SegmentsArePunctuatedLikeTheTextWithTheFullStopOnTheLast) {
    SpeechRecognitionResult heard;
    heard.formattedString = "i think so yes i do";
    heard.segments = {{"i think so", 0.7f}, {"yes i do", 0.6f}, {"", 0.1f}};
    const SpeechRecognitionResult written = RecognisedPunctuation::punctuated(heard, "en-US");
    EXPECT_EQ(written.formattedString, "I think so yes I do.");
    ASSERT_EQ(written.segments.size(), 3);
    EXPECT_EQ(written.segments[0].text, "I think so");
    EXPECT_EQ(written.segments[1].text, "yes I do.");
    EXPECT_EQ(written.segments[2].text, "");
    EXPECT_FLOAT_EQ(written.segments[1].confidence, 0.6f);
    EXPECT_TRUE(written.isFinal);
}
