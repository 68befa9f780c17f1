/*
 * Drives the floating bar through its controller and compares label, badge, indicator, position
 * and visibility with what the state, the preferences and the desktop ask for. The fixture gives
 * one controller the shared state, preferences and desktop doubles; tests change those and read
 * the bar, with no refresh call in between. The wave heights and the choice of origin are also
 * checked directly, as plain calculations. What comes from the desktop, such as reduced motion or
 * a missing compositor, is taken up when the bar is shown, so a test that changes it hides the bar
 * and shows it again.
 */
#include "ui/bar/FloatingBar.h"
#include "ui/bar/BarPlacement.h"
#include "ui/bar/FloatingBarController.h"

#include "UiFixture.h"
#include "ui/brand/Brand.h"

#include <QImage>
#include <QTest>
#include <cmath>
#include <limits>

namespace vesk {
namespace {

class FloatingBarTest : public UiFixture {
  protected:
    // Shows the bar before dereferencing it, and shows it again on each later call, which the
    // motion test relies on. Tests keep the returned reference across hide(), so the controller
    // has to keep the same bar alive while it is hidden.
    FloatingBar& shownBar() {
        controller.show();
        return *controller.bar();
    }

    // Built as a member, before SetUp() would run, so the base fixture's constructor must already
    // have filled `state` and `prefs`.
    FloatingBarController controller{*state, *prefs, desktop, floating};
};

// Idle or after an error the badge shows the pin. During a dictation a transcription shows none,
// even when pinned, and a write shows its target. With detected speech and no pin, the target is
// still open while recording, so the badge shows the pair ES↔EN.
TEST_F(FloatingBarTest, LabelBadgeAndIndicatorFollowThePhase) {
    struct Case {
        const char* name;
        Phase phase;
        OutputMode mode;
        std::optional<QString> pin;
        UsualSpeech usual;
        QString label;
        std::optional<QString> badge;
        bool waveLive;
        bool dotLive;
    };
    const auto transcribe = OutputMode::transcribe();
    const std::vector<Case> cases = {
        {"idle", Phase::idle, transcribe, {}, UsualSpeech::languageA, "Vesk", {}, false, false},
        {"idle, pinned", Phase::idle, transcribe, "es", UsualSpeech::languageA, "Vesk", "ES", false,
         false},
        {"error, pinned", Phase::error, transcribe, "en", UsualSpeech::languageA, "Vesk", "EN",
         false, false},
        {"arming to write",
         Phase::arming,
         OutputMode::write("es"),
         {},
         UsualSpeech::languageA,
         "Vesk…",
         "ES",
         false,
         true},
        {"recording a transcription",
         Phase::recording,
         transcribe,
         "es",
         UsualSpeech::languageA,
         "Vesk…",
         {},
         true,
         true},
        {"recording, target from the speech",
         Phase::recording,
         OutputMode::write("en"),
         {},
         UsualSpeech::detect,
         "Vesk…",
         QString("ES") + QChar(0x2194) + "EN",
         true,
         true},
        {"processing a pinned write", Phase::processing, OutputMode::write("en"), "en",
         UsualSpeech::detect, "Vesk…", "EN", false, true},
        {"inserting",
         Phase::inserting,
         transcribe,
         {},
         UsualSpeech::languageA,
         "Vesk…",
         {},
         false,
         true},
    };
    FloatingBar& bar = shownBar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets these four inputs, because the bar, state and preferences are shared by
        // the whole table and a value left out would carry over from the row before.
        prefs->setUsualSpeech(c.usual);
        state->setSessionPin(c.pin);
        state->setPendingMode(c.mode);
        state->setPhase(c.phase);
        EXPECT_EQ(bar.label(), c.label);
        EXPECT_EQ(bar.badge(), c.badge);
        // Both forms of the indicator are read in the same phase, as they can differ: while arming
        // the waveform is still but the dot is live.
        bar.setReduceMotion(false);
        EXPECT_EQ(bar.indicatorActive(), c.waveLive);
        bar.setReduceMotion(true);
        EXPECT_EQ(bar.indicatorActive(), c.dotLive);
    }
}

// The widest row (the pair while the target depends on the speech) still fits in the capsule,
// in whatever font the machine has.
TEST_F(FloatingBarTest, WidestRowStaysInsideTheCapsule) {
    FloatingBar& bar = shownBar();
    prefs->setUsualSpeech(UsualSpeech::detect);
    state->setPendingMode(OutputMode::write("en"));
    state->setPhase(Phase::recording);
    ASSERT_TRUE(bar.badge().has_value());
    for (const bool dot : {false, true}) {
        bar.setReduceMotion(dot);
        // The row must keep 13 pixels free on each side: in a bar 176 wide it lies between 13 and
        // 163.
        const QRectF row = bar.contentArea();
        EXPECT_GE(row.left(), 3 + 10);
        EXPECT_LE(row.right(), bar.width() - 3 - 10);
    }
}

TEST_F(FloatingBarTest, WaveformFollowsTheLevelWithAFloorWhileRecording) {
    // One weight per bar, in height = 4 + 18 × scale × weight. At level 0.5 the middle bar is 4 +
    // 18 × 0.5 × 1.0 = 13 and the first is 4 + 18 × 0.5 × 0.45 = 8.05.
    const std::array<double, 5> weights{0.45, 0.8, 1.0, 0.75, 0.5};
    struct Case {
        float level;
        bool active;
        double scale; // 0: flat bars of 4
    };
    // Silence and a NaN level both land on the floor of 0.05, so the middle bar is 4.9; a level of
    // 3.0 is capped at 1.0 and gives 22. An inactive wave ignores its level.
    for (const Case c : {Case{0.0f, true, 0.05}, Case{std::nanf(""), true, 0.05},
                         Case{0.5f, true, 0.5}, Case{3.0f, true, 1.0}, Case{0.8f, false, 0.0}}) {
        SCOPED_TRACE(c.level);
        const auto heights = BarContent::waveHeights(c.level, c.active);
        for (int i = 0; i < 5; ++i)
            EXPECT_DOUBLE_EQ(heights[i], c.scale > 0 ? 4.0 + 18.0 * c.scale * weights[i] : 4.0);
    }
    FloatingBar& bar = shownBar();
    state->setPhase(Phase::recording);
    state->setLevel(0.5f);
    EXPECT_EQ(bar.waveTargets(), BarContent::waveHeights(0.5f, true));
}

TEST_F(FloatingBarTest, ClickOnTheNameStepsThePinOnlyWhileNothingIsDictated) {
    FloatingBar& bar = shownBar();
    // The name moves aside when a badge appears: aim at where it is now.
    auto clickName = [&] {
        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.labelArea().center().toPoint());
    };
    // The pin steps from none to es, to en and back to none. That last step is the final click
    // below, after two clicks that must leave it at en.
    clickName();
    EXPECT_EQ(state->sessionPin(), QStringLiteral("es"));
    clickName();
    EXPECT_EQ(state->sessionPin(), QStringLiteral("en"));

    state->setPhase(Phase::recording);
    clickName();
    EXPECT_EQ(state->sessionPin(), QStringLiteral("en"));

    state->setPhase(Phase::idle);
    // The indicator is not a control.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(bar.width() - 30, bar.height() / 2));
    EXPECT_EQ(state->sessionPin(), QStringLiteral("en"));
    clickName();
    EXPECT_EQ(state->sessionPin(), std::nullopt);
}

TEST_F(FloatingBarTest, DraggedBarIsStoredAndComesBackThereWithoutChangingThePin) {
    FloatingBar& bar = shownBar();
    const QPoint start = bar.pos();
    // Both points are in the bar's own coordinates: from (30, 20) to (90, 10) the bar has to
    // travel (60, -10). The release must not add that shift a second time.
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(30, 20));
    QTest::mouseMove(&bar, QPoint(90, 10));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(90, 10));
    const QPoint dropped = start + QPoint(60, -10);
    EXPECT_EQ(bar.pos(), dropped);
    ASSERT_TRUE(prefs->barOrigin().has_value());
    EXPECT_EQ(prefs->barOrigin()->toPoint(), dropped);
    EXPECT_EQ(state->sessionPin(), std::nullopt);

    // Moving the hidden bar to the corner proves that the next show puts it at the stored origin
    // instead of leaving it where it was.
    controller.hide();
    bar.move(0, 0);
    controller.show();
    EXPECT_EQ(bar.pos(), dropped);
}

TEST_F(FloatingBarTest, PlacementKeepsAReachableOriginElseBottomCentre) {
    const QSize size = FloatingBar::kSize;
    const QRect primary(0, 27, 1920, 1053); // a top panel of 27 pixels
    const QRect second(1920, 0, 1280, 1024);
    // Centred across: (1920 - 176) / 2 = 872. The bar, 46 high, ends 24 above the bottom of the
    // area, so y is 1010. The same sum on an empty area gives the (-88, -70) expected at the end.
    const QPoint bottomCentre(872, 27 + 1053 - 24 - 46);
    struct Case {
        const char* name;
        std::optional<QPointF> stored;
        QList<QRect> areas;
        QPoint expected;
    };
    // A stored origin is kept while part of the bar falls on a listed area: at x = -100 a bar 176
    // wide still shows 76 pixels, at x = -500 none.
    const std::vector<Case> cases = {
        {"nothing stored", std::nullopt, {primary, second}, bottomCentre},
        {"on the second screen", QPointF(2500, 600), {primary, second}, QPoint(2500, 600)},
        {"second screen disconnected", QPointF(2500, 600), {primary}, bottomCentre},
        {"partly off the edge", QPointF(-100, 500), {primary}, QPoint(-100, 500)},
        {"entirely off every screen", QPointF(-500, 500), {primary}, bottomCentre},
        {"not a number",
         QPointF(std::numeric_limits<double>::quiet_NaN(), 5),
         {primary},
         bottomCentre},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BarPlacement::preferredOrigin(c.stored, size, c.areas, primary), c.expected);
    }
    // No screen at all: a zero area, as good as any.
    EXPECT_EQ(BarPlacement::preferredOrigin(std::nullopt, size, {}, QRect()), QPoint(-88, -70));
}

TEST_F(FloatingBarTest, ShowsForDictationsAndAlwaysWhenAskedOnEveryWorkspace) {
    controller.dictationWantsBar(true);
    ASSERT_TRUE(controller.shown());
    const FloatingBar& bar = *controller.bar();
    EXPECT_EQ(bar.size(), QSize(176, 46));
    EXPECT_TRUE(bar.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(bar.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(bar.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The request names the native window and is made once per show, which the count of 2 below
    // confirms.
    EXPECT_EQ(floating.everyWorkspace, std::vector<quintptr>{bar.winId()});
    controller.dictationWantsBar(false);
    EXPECT_FALSE(controller.shown());

    prefs->setShowBarAlways(true);
    EXPECT_TRUE(controller.shown());
    EXPECT_EQ(floating.everyWorkspace.size(), 2u) << "asked again at each show";
    controller.dictationWantsBar(false);
    EXPECT_TRUE(controller.shown());

    // Turned off during a dictation: gone at once, back with the next one.
    controller.dictationWantsBar(true);
    prefs->setShowBarAlways(false);
    EXPECT_FALSE(controller.shown());
    // The running dictation has to end before a new request for the bar counts as the next one.
    controller.dictationWantsBar(false);
    controller.dictationWantsBar(true);
    EXPECT_TRUE(controller.shown());

    // Kept for its menu on a desktop without a tray.
    controller.setKeepShown(true);
    controller.dictationWantsBar(false);
    EXPECT_TRUE(controller.shown());
}

TEST_F(FloatingBarTest, StaysUpOnceShownWhereEachShowTakesTheFocus) {
    floating.takesFocus = true;
    controller.dictationWantsBar(false);
    EXPECT_FALSE(controller.shown()) << "never shown: nothing to keep";
    controller.dictationWantsBar(true);
    // Where showing takes the focus, the end of a dictation must not hide the bar, or the next one
    // would have to show it again and take the focus from the app being dictated into.
    controller.dictationWantsBar(false);
    EXPECT_TRUE(controller.shown());
    EXPECT_EQ(floating.everyWorkspace.size(), 1u) << "shown once, not again";
    controller.dictationWantsBar(true);
    controller.dictationWantsBar(false);
    EXPECT_TRUE(controller.shown());
    // Turned off by the user: gone all the same.
    prefs->setShowBarAlways(true);
    // Switching the preference off is an explicit wish and outweighs the rule that keeps the bar
    // up.
    prefs->setShowBarAlways(false);
    EXPECT_FALSE(controller.shown());
}

TEST_F(FloatingBarTest, FollowsTheDesktopsMotionSettingAtEachShow) {
    desktop.reducedMotion = true;
    EXPECT_TRUE(shownBar().reduceMotion());
    controller.hide();
    desktop.reducedMotion = false;
    EXPECT_FALSE(shownBar().reduceMotion());
}

// Drawn as a capsule: the corners stay see-through (or cut away without a compositor), the
// middle is the night tint, and a pinned language shows in its colour.
TEST_F(FloatingBarTest, DrawsACapsuleWithTheBadgeInItsColour) {
    state->setSessionPin(QStringLiteral("es"));
    FloatingBar& bar = shownBar();
    const QImage image = bar.grab().toImage();
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    const QColor middle = image.pixelColor(image.width() / 2, 5);
    EXPECT_GT(middle.alpha(), 200);
    EXPECT_LT(middle.lightness(), 40);
    bool badgeInk = false;
    for (int y = 0; y < image.height() && !badgeInk; ++y)
        for (int x = 0; x < image.width() && !badgeInk; ++x) {
            // Grey pixels have a hue of -1, far from the accent's hue of about 177, so they cannot
            // match; the saturation and value limits leave out faint and dark ones.
            const QColor pixel = image.pixelColor(x, y);
            badgeInk = std::abs(pixel.hue() - Brand::accentB().hue()) < 8 &&
                       pixel.saturation() > 150 && pixel.value() > 120;
        }
    EXPECT_TRUE(badgeInk);
    // With a compositor, transparency alone shapes the corners and no mask is set. Without one the
    // mask must cut the corner and keep the centre, (88, 23).
    EXPECT_TRUE(bar.mask().isEmpty());

    controller.hide();
    floating.compositor = false;
    controller.show();
    EXPECT_FALSE(bar.mask().contains(QPoint(2, 2)));
    EXPECT_TRUE(bar.mask().contains(QPoint(88, 23)));
}

} // namespace
} // namespace vesk
