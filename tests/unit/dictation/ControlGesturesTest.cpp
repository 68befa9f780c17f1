// --begin and --end as a desktop's key binding calls them: the hold key's rhythm, so that a
// tap then a hold of the bound key gives the write gesture too.
#include "DictationFixture.h"

#include "app/ControlGestures.h"

namespace vesk {
namespace {

enum class Call { begin, beginWrite, end };

struct Step {
    int ms;
    Call call;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    // The phase and mode just after the last step; none: no dictation began.
    std::optional<OutputMode> mode;
};

class ControlGesturesTest : public DictationFixture {
  protected:
    ControlGestures gestures{controller, clock};
};

TEST_F(ControlGesturesTest, BeginAndEndFollowTheHoldKeysRhythm) {
    const Case cases[] = {
        {"a begin counts once it lasts the pending window",
         {{0, Call::begin}},
         OutputMode::transcribe()},
        {"a short begin and end is a tap: nothing begins",
         {{0, Call::begin}, {100, Call::end}},
         std::nullopt},
        {"a tap, then a begin soon after: write mode",
         {{0, Call::begin}, {100, Call::end}, {250, Call::begin}},
         OutputMode::write("en")},
        {"a tap, then a begin too late: a plain hold",
         {{0, Call::begin}, {100, Call::end}, {700, Call::begin}},
         OutputMode::transcribe()},
        {"--begin --write asks for write mode outright",
         {{0, Call::beginWrite}},
         OutputMode::write("en")},
        {"a repeated begin changes nothing",
         {{0, Call::begin}, {50, Call::begin}},
         OutputMode::transcribe()},
    };
    int start = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Step& step : c.steps) {
            at(start + step.ms);
            if (step.call == Call::end)
                gestures.end();
            else
                gestures.begin(step.call == Call::beginWrite);
        }
        at(start + c.steps.back().ms + int(HoldRhythm::kPendingWindow.count()) + 10);
        if (c.mode) {
            EXPECT_EQ(state.phase(), Phase::recording);
            EXPECT_EQ(state.pendingMode(), *c.mode);
        } else {
            EXPECT_NE(state.phase(), Phase::recording);
            EXPECT_FALSE(recorder.isRecording());
        }
        // Let go, and out of the way of the next case.
        gestures.end();
        controller.cancel();
        start += 5000;
        at(start);
    }
    EXPECT_TRUE(recordings().isEmpty());
}

TEST_F(ControlGesturesTest, AnEndAfterAHoldFinishesTheDictation) {
    gestures.begin(false);
    at(300);
    ASSERT_EQ(state.phase(), Phase::recording);
    speak();
    at(900);
    gestures.end();
    at(900 + int(DictationController::kTailCapture.count()) + 10);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_NE(state.phase(), Phase::recording);
}

} // namespace
} // namespace vesk
