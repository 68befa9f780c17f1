#include "base/OutputMode.h"
#include "stt/VeskSpeechError.h"

#include <gtest/gtest.h>

using namespace vesk;

using vesk::OutputMode;
using vesk::VeskSpeechError;

TEST(OutputMode, EqualityComparesKindAndExactTarget) {
    EXPECT_EQ(OutputMode::write("es"), OutputMode::write("es"));
    EXPECT_NE(OutputMode::write("es"), OutputMode::write("en"));
    EXPECT_NE(OutputMode::write("es"), OutputMode::write("ES"));
    EXPECT_NE(OutputMode::write("es"), OutputMode::transcribe());
    // An empty target is still a target: the kinds differ, so the two modes must not be equal.
    EXPECT_NE(OutputMode::write(""), OutputMode::transcribe());
    EXPECT_EQ(OutputMode::transcribe(), OutputMode::transcribe());
    EXPECT_EQ(OutputMode::write("de").target(), "de");
    EXPECT_FALSE(OutputMode::transcribe().target().has_value());
}

TEST(VeskSpeechError, DescriptionsNameTheLanguageNotTheCode) {
    EXPECT_EQ(VeskSpeechError::translationUnavailable("fr").errorDescription(),
              "Can't write French on this computer.");
    EXPECT_EQ(VeskSpeechError::translationUnavailable("ja").errorDescription(),
              "Can't write Japanese on this computer.");
    EXPECT_EQ(VeskSpeechError::translationRequiresWhisper().errorDescription(),
              "English output needs the on-device model. Transcribe still works.");
}
