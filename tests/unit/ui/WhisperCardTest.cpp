// The Whisper card over the real transcriber with a fake engine and background jobs the test
// runs by hand: what each state shows in the compact and the full form, and what its buttons do.
#include "ui/whisper/WhisperCard.h"

#include "state/Prefs.h"
#include "stt/WhisperModelFolder.h"
#include "stt/WhisperTranscriber.h"
#include "ui/brand/Brand.h"

#include "fakes/FakeWhisperEngine.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/MemorySettingsStore.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vesk {
namespace {

using State = WhisperTranscriber::State;

// The card's texts are compared whole with these constants, so a change of wording in the card has
// to be made here too.
const QString kPitch = "Whisper is one multilingual model that runs on this computer. It handles "
                       "Spanish, English, and a sentence that switches halfway, without waiting "
                       "for the system to offer the language.";
const QString kPrivacy = "One-time download from Hugging Face. After that Vesk is offline again "
                         "and nothing leaves this computer.";
const QString kKeepWorking = "You can keep working. Vesk will say when it is ready.";
const QString kSwitchOn = "Whisper is downloaded and ready to switch on.";

class WhisperCardTest : public ::testing::Test {
  protected:
    // The store is declared before prefs, which uses it here. The support folder is named after
    // the running test and emptied first, because a model left by an earlier run would make the
    // transcriber start as ready.
    WhisperCardTest() : prefs(store, QStringLiteral("ggml-base")) {
        support =
            testenv::root() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        QDir(support).removeRecursively();
    }

    // The transcriber starts from what is on disk, so files go in before it is made.
    WhisperTranscriber& makeWhisper() {
        // The model is passed as a function, not a value, so the transcriber reads the preference
        // when it needs it and a later change of model reaches it.
        whisper = std::make_unique<WhisperTranscriber>(
            engine, clock, support, [this] { return prefs.whisperModel(); }, jobs.executor());
        return *whisper;
    }
    std::unique_ptr<WhisperCard> makeCard(bool compact) {
        // The card takes the transcriber by reference, so makeWhisper() has to come first and the
        // card has to go before the transcriber does.
        auto card = std::make_unique<WhisperCard>(prefs, *whisper, compact);
        card->resize(520, 300);
        card->show();
        return card;
    }
    // An empty model.json in the model's folder is enough for the transcriber to start as ready.
    // It only reads the disk when it is made, so call this before makeWhisper().
    void install(const QString& model = "ggml-base") {
        const QString folder = WhisperModelFolder::path(support, model);
        QDir().mkpath(folder);
        QFile(folder + "/model.json").open(QIODevice::WriteOnly);
    }
    // Runs the background jobs and delivers what they post back to the main thread.
    void settle() {
        // Delivery comes before each job because a delivered call may queue the next one, and the
        // loop ends when runNext() finds nothing to run. Only MetaCall events are sent, the kind
        // Qt uses for queued calls.
        do
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        while (jobs.runNext());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    // Asks whether the widget would show if the card did, so the answer doesn't depend on the
    // card's window being on the screen.
    static bool shown(const QWidget* widget, const QWidget* card) {
        return widget->isVisibleTo(card);
    }

    QString support;
    MemorySettingsStore store;
    Prefs prefs;
    ManualClock clock;
    ManualExecutor jobs;
    std::shared_ptr<FakeWhisperEngine> engine = std::make_shared<FakeWhisperEngine>();
    // Declared last and so destroyed first, while the preferences, the clock and the job queue it
    // was given still exist.
    std::unique_ptr<WhisperTranscriber> whisper;
};

// 0.427 is 42.7 percent and shows as 42, and 0.999 stays at 99, so 100 appears only when the
// download is complete. Values outside 0 to 1 are clamped. NaN counts as 0 and must be caught
// before the conversion, since turning NaN or infinity into an int is undefined in C++.
TEST_F(WhisperCardTest, PercentIsTruncatedAndNeverFailsOnOddFractions) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        double fraction;
        int percent;
    } cases[] = {
        {0.0, 0},  {0.427, 42}, {0.999, 99}, {1.0, 100}, {0.0099, 0},
        {-0.2, 0}, {1.7, 100},  {inf, 100},  {-inf, 0},  {std::nan(""), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        EXPECT_EQ(WhisperCard::percent(c.fraction), c.percent);
    }
    // The "ggml-" prefix of the model's identifier is left out of the text.
    EXPECT_EQ(WhisperCard::downloadingText("ggml-large-v3-turbo-q8_0", 0.427),
              "Downloading large-v3-turbo-q8_0… 42%");
    EXPECT_EQ(WhisperCard::downloadingText("ggml-base", std::nan("")), "Downloading base… 0%");
}

TEST_F(WhisperCardTest, EachStateShowsItsTextsInBothForms) {
    struct Case {
        const char* name;
        bool installed;
        QString engine;
        // Left empty when the state the transcriber starts in is already the one to check.
        std::function<void()> reach; // from the start state
        State state;
        QStringList compact;
        QStringList full;
    };
    // The downloading and loading cases call prepare() without settle(), which holds the state
    // before any job has run. The two forms differ in two states: the full form names the model on
    // its download button, and when Whisper is ready but not in use only the compact form has a
    // button to switch it on.
    const Case cases[] = {
        {"not installed",
         false,
         "apple",
         {},
         State::notInstalled(),
         {kPitch, kPrivacy, "Download Whisper and switch to it", "About 142 MB"},
         {kPitch, kPrivacy, "Download base", "About 142 MB"}},
        {"downloading",
         false,
         "whisper",
         [this] { whisper->prepare(); },
         State::downloading(0),
         {"Downloading base… 0%", kKeepWorking},
         {"Downloading base… 0%", kKeepWorking}},
        {"loading",
         true,
         "whisper",
         [this] { whisper->prepare(); },
         State::loading(),
         {"Loading base…"},
         {"Loading base…"}},
        {"ready, engine still the system's",
         true,
         "apple",
         {},
         State::ready(),
         {kSwitchOn, "Use Whisper"},
         {kSwitchOn}},
        {"ready and in use",
         true,
         "whisper",
         {},
         State::ready(),
         {"Whisper is running base."},
         {"Whisper is running base."}},
        {"failed",
         false,
         "whisper",
         [this] {
             // The engine's message has to appear on the card word for word. settle() is needed
             // here because the error only arises once the download job runs.
             engine->downloadError = whisper::Error{whisper::Error::Kind::Other, "no network"};
             whisper->prepare();
             settle();
         },
         State::failed("no network"),
         {"no network", "Try again"},
         {"no network", "Try again"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(support).removeRecursively();
        if (c.installed)
            install();
        // A new engine for each case, so an error or a count set in one can't reach the next. It
        // has to be in place before makeWhisper(), which hands it to the transcriber.
        engine = std::make_shared<FakeWhisperEngine>();
        prefs.setEngine(c.engine);
        makeWhisper();
        auto compact = makeCard(true);
        auto full = makeCard(false);
        if (c.reach)
            c.reach();
        ASSERT_EQ(whisper->state(), c.state);
        EXPECT_EQ(compact->shownTexts(), c.compact);
        EXPECT_EQ(full->shownTexts(), c.full);
        // The progress bar belongs to the downloading state alone, so each other case also checks
        // that it is hidden.
        const bool downloading = c.state.kind == State::Kind::downloading;
        EXPECT_EQ(shown(full->progressBar(), full.get()), downloading);
        if (c.state.kind == State::Kind::failed) {
            EXPECT_EQ(full->failureLabel()->palette().color(QPalette::WindowText), Brand::danger());
        }
        // The cards go first, as they hold a reference to the transcriber.
        compact.reset();
        full.reset();
        whisper.reset();
    }
}

TEST_F(WhisperCardTest, DownloadButtonOfEitherFormSwitchesToWhisperAndStartsTheDownload) {
    for (const bool compact : {true, false}) {
        SCOPED_TRACE(compact);
        // The first pass ends with a model ready, so without this the second would find it and
        // have no download button to press.
        QDir(support).removeRecursively();
        prefs.setEngine("apple");
        makeWhisper();
        auto card = makeCard(compact);
        card->downloadButton()->click();
        EXPECT_EQ(prefs.engine(), "whisper");
        // The click has only queued a job. Nothing has been fetched yet, hence one pending job and
        // 0%.
        EXPECT_EQ(whisper->state(), State::downloading(0));
        EXPECT_EQ(jobs.pending(), 1u);
        EXPECT_EQ(card->shownTexts().first(), "Downloading base… 0%");
        settle();
        // Both passes share the fixture's engine, so its count adds up: 1 after the compact card,
        // 2 after the full one.
        EXPECT_EQ(engine->downloads, compact ? 1 : 2);
        EXPECT_EQ(card->shownTexts(), QStringList{"Whisper is running base."});
        card.reset();
        whisper.reset();
    }
}

TEST_F(WhisperCardTest, UseWhisperOnlySwitchesAndTryAgainPreparesAgain) {
    install();
    prefs.setEngine("apple");
    makeWhisper();
    auto card = makeCard(true);
    card->useButton()->click();
    EXPECT_EQ(prefs.engine(), "whisper");
    // Loading the model is left to the next dictation.
    EXPECT_EQ(jobs.pending(), 0u);
    EXPECT_EQ(whisper->state(), State::ready());
    EXPECT_EQ(card->shownTexts(), QStringList{"Whisper is running base."});

    engine->loadError = whisper::Error{whisper::Error::Kind::Corrupt, "model file: truncated"};
    whisper->prepare();
    settle();
    // The message and the button show that a load can fail after the model was ready, with the
    // file still in place.
    ASSERT_EQ(card->shownTexts(), (QStringList{"model file: truncated", "Try again"}));
    engine->loadError.reset();
    card->retryButton()->click();
    // Loading, not downloading: the retry starts from the model on disk.
    EXPECT_EQ(whisper->state(), State::loading());
    settle();
    // The failed load counts as well, so the retry is the second.
    EXPECT_EQ(engine->loads, 2);
    EXPECT_EQ(card->shownTexts(), QStringList{"Whisper is running base."});
}

TEST_F(WhisperCardTest, BothCardsFollowOneDownloadAndTheChosenModel) {
    makeWhisper();
    auto home = makeCard(true);
    auto settings = makeCard(false);

    // The settings card names the model on its button and has to follow the change at once. Home's
    // text names no model and stays as it is.
    prefs.setWhisperModel("ggml-large-v3-turbo-q8_0");
    EXPECT_EQ(settings->downloadButton()->text(), "Download large-v3-turbo-q8_0");
    EXPECT_EQ(home->downloadButton()->text(), "Download Whisper and switch to it");
    prefs.setWhisperModel("ggml-base");

    // What the settings card shows halfway through a download started from Home.
    QStringList halfway;
    // A value no bar would show, so a callback that never ran can't pass for 42.
    int bar = -1;
    engine->progressSteps = {0.427, 1.0};
    // The engine calls this from inside the download job, before settle() gets to deliver
    // anything. The posted progress is therefore delivered here by hand, or the card would still
    // show the state before it. The step at 1.0 is skipped so that it doesn't overwrite what was
    // seen at 0.427.
    engine->afterProgress = [&](double fraction) {
        if (fraction >= 1.0)
            return;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        halfway = settings->shownTexts();
        bar = settings->progressBar()->value();
    };
    home->downloadButton()->click();
    settle();
    EXPECT_EQ(halfway, (QStringList{"Downloading base… 42%", kKeepWorking}));
    // Scaled to percent with integer division, which gives 42 for a bar of 100 steps at 42 and for
    // one of 1000 steps at 427.
    EXPECT_EQ(bar * 100 / settings->progressBar()->maximum(), 42);
    EXPECT_EQ(settings->shownTexts(), QStringList{"Whisper is running base."});
    EXPECT_EQ(home->shownTexts(), QStringList{"Whisper is running base."});

    // Switching back to the system's engine keeps the model ready, so both cards offer Whisper
    // again without a download.
    prefs.setEngine("apple");
    EXPECT_EQ(home->shownTexts(), (QStringList{kSwitchOn, "Use Whisper"}));
    EXPECT_EQ(settings->shownTexts(), QStringList{kSwitchOn});
}

} // namespace
} // namespace vesk
