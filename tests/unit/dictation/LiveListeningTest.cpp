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
    // Two calls of speak() make 4096, so each adds 2048.
    EXPECT_EQ(recognition.heard, 4096u);
    at(500);
    controller.endHold();
    // endHold() leaves the recorder running for kTailCapture, so this call still counts: 4096 +
    // 2048 = 6144.
    speak(); // the tail is heard too
    at(500 + static_cast<int>(DictationController::kTailCapture.count()));
    EXPECT_FALSE(speak()) << "the recording has ended";
    EXPECT_EQ(recognition.heard, 6144u);
    ASSERT_EQ(recognition.requests.size(), 1u);
    EXPECT_EQ(recognition.stops, 0) << "the heard audio is what the recognition uses";
}

TEST_F(LiveListeningTest, ADiscardedDictationStopsListeningAndLeavesNoFile) {
    enum class Way { esc, cancel, shortHold, shutdown };
    struct Case {
        const char* name;
        Way way;
    };
    const std::vector<Case> cases = {
        {"Esc", Way::esc},
        {"cancel", Way::cancel},
        {"a hold too short to count", Way::shortHold},
        {"shutdown", Way::shutdown},
    };
    for (const Case& c : cases) {
        // The clock runs on from case to case and at() takes a time on that clock, so each case
        // counts from its own start.
        const int start = static_cast<int>(clock.now().count());
        // The counter is never reset between cases, so each one expects exactly one more stop.
        const int stops = recognition.stops;
        controller.beginHold(false);
        speak();
        // 100 ms is under the 150 ms minimum, so endHold() discards the recording instead of
        // finishing it.
        at(start + 100);
        switch (c.way) {
        case Way::esc:
            keys.press(KeyCode::escape);
            break;
        case Way::cancel:
            controller.cancel();
            break;
        case Way::shortHold:
            controller.endHold();
            break;
        case Way::shutdown:
            controller.shutdown();
            break;
        }
        EXPECT_FALSE(recognition.listening) << c.name;
        EXPECT_EQ(recognition.stops, stops + 1) << c.name;
        EXPECT_FALSE(speak()) << c.name;
        EXPECT_TRUE(recordings().isEmpty()) << c.name;
        EXPECT_TRUE(recognition.requests.empty()) << c.name;
        // Gives anything still pending from this case time to run before the next one begins.
        at(start + 2000);
    }
}

} // namespace
} // namespace vesk
