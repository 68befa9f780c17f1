// The recogniser hears the dictation while it is recorded; a dictation that is thrown away
// stops it and leaves no recording behind.
#include "DictationFixture.h"
#include "hotkey/KeyCodes.h"

namespace vesk {
namespace {

class LiveListeningTest : public DictationFixture {};

TEST_F(LiveListeningTest, TheRecognitionHearsWhatTheRecorderWritesAndKeepsItForTheResult) {
    controller.beginHold(false);
    EXPECT_TRUE(recognition.listening);
    speak();
    speak();
    EXPECT_EQ(recognition.heard, 4096u);
    at(500);
    controller.endHold();
    speak(); // the tail is heard too
    at(500 + static_cast<int>(DictationController::kTailCapture.count()));
    EXPECT_FALSE(speak()) << "the recording has ended";
    EXPECT_EQ(recognition.heard, 6144u);
    ASSERT_EQ(recognition.requests.size(), 1u);
    EXPECT_EQ(recognition.stops, 0) << "the heard audio is what the recognition uses";
}

TEST_F(LiveListeningTest, ADiscardedDictationStopsListeningAndLeavesNoFile) {
    struct Case {
        const char* name;
        std::function<void(LiveListeningTest&)> throwAway;
    };
    const std::vector<Case> cases = {
        {"Esc", [](LiveListeningTest& t) { t.keys.press(KeyCode::escape); }},
        {"cancel", [](LiveListeningTest& t) { t.controller.cancel(); }},
        {"a hold too short to count", [](LiveListeningTest& t) { t.controller.endHold(); }},
        {"shutdown", [](LiveListeningTest& t) { t.controller.shutdown(); }},
    };
    for (const Case& c : cases) {
        const int start = static_cast<int>(clock.now().count());
        const int stops = recognition.stops;
        controller.beginHold(false);
        speak();
        at(start + 100);
        c.throwAway(*this);
        EXPECT_FALSE(recognition.listening) << c.name;
        EXPECT_EQ(recognition.stops, stops + 1) << c.name;
        EXPECT_FALSE(speak()) << c.name;
        EXPECT_TRUE(recordings().isEmpty()) << c.name;
        EXPECT_TRUE(recognition.requests.empty()) << c.name;
        at(start + 2000);
    }
}

} // namespace
} // namespace vesk
