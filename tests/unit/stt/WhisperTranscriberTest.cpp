// The Whisper model's lifecycle with a fake engine, a manual clock and background jobs the test
// runs by hand: states, the one preparation that answers every waiting caller, the idle unload.
#include "stt/WhisperTranscriber.h"
#include "fakes/FakeWhisperEngine.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "stt/WhisperModelFolder.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <ostream>

namespace vesk {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in namespace vesk,
// outside the unnamed one. Without it a failed comparison would show raw bytes instead of text
// such as downloading(0.25).
void PrintTo(const WhisperTranscriber::State& state, std::ostream* out) {
    // Indexed by the numeric value of the kind, so the names must keep the order of the enum.
    static const char* const kNames[] = {"notInstalled", "downloading", "loading", "ready",
                                         "failed"};
    *out << kNames[static_cast<int>(state.kind)];
    if (state.kind == WhisperTranscriber::State::Kind::downloading)
        *out << "(" << state.fraction << ")";
    if (state.kind == WhisperTranscriber::State::Kind::failed)
        *out << "(" << state.description.toStdString() << ")";
}

namespace {

using namespace std::chrono_literals;
using State = WhisperTranscriber::State;

// The exact wording that both decode() and transcribe() report for an absent model; the tests
// compare it literally.
const QString kNotInstalledText =
    "The Whisper model is not downloaded yet. Open the Hub and download it.";

// 0.1 s of silence as 16-bit PCM WAV: the engine is fake, the file is read for real.
QString silentWav() {
    // The path does not depend on the running test, so the file is written once and later calls
    // reuse it.
    const QString path = testenv::root() + "/silence.wav";
    if (QFile::exists(path))
        return path;
    // At 16000 samples a second, 1600 samples last 0.1 s; at two bytes each they take 3200 bytes.
    const quint32 samples = 1600, dataBytes = samples * 2;
    QByteArray wav;
    // Both helpers append the value's bytes as they lie in memory, which on a little-endian
    // machine is the order WAV expects.
    auto u32 = [&](quint32 v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
    wav.append("RIFF");
    // Counts the bytes after this field: 4 for WAVE, 24 for the format chunk, 8 for the data
    // header and the samples, here 36 + 3200 = 3236.
    u32(36 + dataBytes);
    wav.append("WAVEfmt ");
    // The format chunk has 16 bytes: PCM, one channel, 16000 samples and 32000 bytes a second, 2
    // bytes a frame, 16 bits a sample.
    u32(16);
    u16(1);
    u16(1);
    u32(16000);
    u32(32000);
    u16(2);
    u16(16);
    wav.append("data");
    u32(dataBytes);
    wav.append(QByteArray(static_cast<qsizetype>(dataBytes), '\0'));
    // The local file object flushes and closes when the function returns, so the caller can read
    // the complete recording.
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(wav);
    return path;
}

whisper::SegmentResult segment(const std::string& text, const std::string& language = "en") {
    whisper::SegmentResult result;
    result.text = text;
    result.language = language;
    return result;
}

class WhisperTranscriberTest : public ::testing::Test {
  protected:
    WhisperTranscriberTest() {
        // A folder named after the running test keeps tests apart. Removing it first stops files
        // left by an earlier run from counting as an installed model.
        support_ =
            testenv::root() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        QDir(support_).removeRecursively();
    }

    // Kept out of the constructor because the first state depends on the files on disk: a test
    // installs the model and sets up the engine before calling this. A second call replaces the
    // transcriber, which is how a test that swaps engine_ puts the new one to use.
    void create() {
        transcriber_ = std::make_unique<WhisperTranscriber>(
            engine_, clock_, support_, [this] { return model_; }, executor_.executor());
        // Connected after construction, so states_ holds the changes that follow the start; the
        // start itself is read through state().
        QObject::connect(transcriber_.get(), &WhisperTranscriber::stateChanged,
                         [this](const State& state) { states_.push_back(state); });
    }

    QString folder(const QString& name = "ggml-base") const {
        return WhisperModelFolder::path(support_, name);
    }

    // An empty file is enough, because a JSON name in the model's folder is what marks it as
    // installed and the fake engine does the loading.
    void install(const QString& file = "model.json") {
        QDir().mkpath(folder());
        QFile(folder() + "/" + file).open(QIODevice::WriteOnly);
    }

    // Runs every background job and delivers what each posts back to the main thread.
    void settle() {
        // Events go out before the next job is taken, because a delivered result may queue another
        // job, as a finished download leads to a load. The loop ends when the executor has nothing
        // left to run. Restricting delivery to MetaCall leaves other kinds of events in the queue.
        do
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        while (executor_.runNext());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }

    // An empty return means the callback was not called. A failure is an answer too, so
    // ASSERT_TRUE(decodeNow()) proves that the request was answered, not that it succeeded.
    std::optional<WhisperDecoding::Outcome> decodeNow() {
        std::optional<WhisperDecoding::Outcome> outcome;
        transcriber_->decode(silentWav(), options_,
                             [&](const WhisperDecoding::Outcome& o) { outcome = o; });
        settle();
        return outcome;
    }

    QString support_;
    QString model_ = "ggml-base";
    // The clock, the executor and the engine stand before transcriber_, so they are still there
    // when it is destroyed.
    ManualClock clock_;
    ManualExecutor executor_;
    std::shared_ptr<FakeWhisperEngine> engine_ = std::make_shared<FakeWhisperEngine>();
    std::unique_ptr<WhisperTranscriber> transcriber_;
    std::vector<State> states_;
    whisper::DecodingOptions options_;
};

TEST_F(WhisperTranscriberTest, LifecycleStates) {
    struct Case {
        const char* name;
        bool installed;
        // setUp and act may be empty functions; the loop checks them before calling.
        std::function<void(FakeWhisperEngine&)> setUp;
        std::function<void(WhisperTranscriber&)> act;
        State start;
        std::vector<State> expected; // published after the start, in order
        // Separate from the state, because ready describes a model whose files are on disk: "start
        // with files" is ready while nothing is loaded.
        bool loaded;
    };
    const whisper::Error broken{whisper::Error::Kind::Corrupt, "model file: truncated"};
    const whisper::Error offline{whisper::Error::Kind::Other, "cannot reach the hub"};
    // downloading(0) is published when the download is requested, before the engine reports any
    // progress. The fake reports progress up to 1.0 even when it then fails, so failed follows a
    // full count in the download error case.
    const Case cases[] = {
        {"start with files", true, {}, {}, State::ready(), {}, false},
        {"start without files", false, {}, {}, State::notInstalled(), {}, false},
        {"prepare without files: download, then load",
         false,
         {},
         [](WhisperTranscriber& t) { t.prepare(); },
         State::notInstalled(),
         {State::downloading(0), State::downloading(0.25), State::downloading(0.75),
          State::downloading(1.0), State::loading(), State::ready()},
         true},
        {"prepare with files: load",
         true,
         {},
         [](WhisperTranscriber& t) { t.prepare(); },
         State::ready(),
         {State::loading(), State::ready()},
         true},
        {"download error",
         false,
         [&](FakeWhisperEngine& e) { e.downloadError = offline; },
         [](WhisperTranscriber& t) { t.prepare(); },
         State::notInstalled(),
         {State::downloading(0), State::downloading(0.25), State::downloading(0.75),
          State::downloading(1.0), State::failed("cannot reach the hub")},
         false},
        {"load error",
         true,
         [&](FakeWhisperEngine& e) { e.loadError = broken; },
         [](WhisperTranscriber& t) { t.prepare(); },
         State::ready(),
         {State::loading(), State::failed("model file: truncated")},
         false},
        {"unload with files",
         true,
         {},
         [this](WhisperTranscriber& t) {
             t.prepare();
             // The load has to finish first, or unload() would meet a model still being prepared.
             // Unloading then adds no state, because the files remain and the state stays ready.
             settle();
             t.unload();
         },
         State::ready(),
         {State::loading(), State::ready()},
         false},
        {"unload after the files went away",
         true,
         {},
         [this](WhisperTranscriber& t) {
             t.prepare();
             settle();
             // With the files gone, unload() can no longer fall back to ready: the model would
             // have to be downloaded again, so notInstalled is published.
             QDir(folder()).removeRecursively();
             t.unload();
         },
         State::ready(),
         {State::loading(), State::ready(), State::notInstalled()},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets an empty disk, a new engine and a new transcriber. Files and engine
        // errors must be in place before create(), which fixes the start state.
        QDir(support_).removeRecursively();
        engine_ = std::make_shared<FakeWhisperEngine>();
        if (c.installed)
            install();
        if (c.setUp)
            c.setUp(*engine_);
        states_.clear();
        create();
        EXPECT_EQ(transcriber_->state(), c.start);
        if (c.act)
            c.act(*transcriber_);
        settle();
        EXPECT_EQ(states_, c.expected);
        EXPECT_EQ(transcriber_->isLoaded(), c.loaded);
        EXPECT_FALSE(transcriber_->isPreparing());
    }
}

TEST_F(WhisperTranscriberTest, OneLoadAnswersEveryCallerInArrivalOrder) {
    install();
    create();
    engine_->segments = {segment(" Hello there.")};
    QStringList answered;
    // This request starts the load; the one after it joins the same wait, so three calls leave a
    // single job pending. The leading space of the segment is trimmed in both answers.
    transcriber_->decode(silentWav(), options_, [&](const WhisperDecoding::Outcome& o) {
        answered << "decode: " + std::get<WhisperDecoding::Decoded>(o).text;
    });
    transcriber_->transcribe(silentWav(), options_, [&](const WhisperTranscriber::TextOutcome& o) {
        answered << "transcribe: " + std::get<QString>(o);
    });
    transcriber_->prepare(); // a preparation is running: this starts nothing
    EXPECT_TRUE(transcriber_->isPreparing());
    EXPECT_EQ(executor_.pending(), 1u);
    settle();
    EXPECT_EQ(engine_->loads, 1);
    EXPECT_EQ(answered, (QStringList{"decode: Hello there.", "transcribe: Hello there."}));

    // With the model loaded, prepare() only confirms it.
    transcriber_->prepare();
    // No job was queued, so the loaded model is kept and the state stays ready.
    EXPECT_EQ(executor_.pending(), 0u);
    EXPECT_EQ(transcriber_->state(), State::ready());
}

TEST_F(WhisperTranscriberTest, AFailedLoadAnswersEveryWaitingCallerAndTheNextPrepareRetries) {
    install();
    create();
    engine_->loadError = whisper::Error{whisper::Error::Kind::Corrupt, "model file: truncated"};
    std::optional<WhisperDecoding::Outcome> decoded;
    std::optional<WhisperTranscriber::TextOutcome> transcribed;
    transcriber_->decode(silentWav(), options_,
                         [&](const WhisperDecoding::Outcome& o) { decoded = o; });
    transcriber_->transcribe(silentWav(), options_,
                             [&](const WhisperTranscriber::TextOutcome& o) { transcribed = o; });
    settle();
    ASSERT_TRUE(decoded && transcribed);
    // The flag is false: a model that fails to load must not look like a recording without speech.
    EXPECT_EQ(std::get<WhisperDecoding::Failure>(*decoded),
              (WhisperDecoding::Failure{"model file: truncated", false}));
    EXPECT_EQ(std::get<WhisperError>(*transcribed), WhisperError::failed("model file: truncated"));
    EXPECT_EQ(transcriber_->state(), State::failed("model file: truncated"));
    // After a failed load the waiting recordings are answered without being handed to the engine.
    EXPECT_TRUE(engine_->recognitions.empty());

    // A failed state is not final. With the error removed, the next prepare() loads again, which
    // makes the second load.
    engine_->loadError.reset();
    transcriber_->prepare();
    settle();
    EXPECT_EQ(engine_->loads, 2);
    EXPECT_EQ(transcriber_->state(), State::ready());
}

TEST_F(WhisperTranscriberTest, UnloadsAfter300IdleSecondsCountedFromTheLastRecognition) {
    install();
    create();
    engine_->segments = {segment(" Hi.")};

    // A model prepared but never used stays loaded.
    transcriber_->prepare();
    settle();
    // Far beyond 300 s, yet the model stays: the countdown starts with a recognition, not with a
    // load.
    clock_.advance(1000s);
    EXPECT_TRUE(transcriber_->isLoaded());

    ASSERT_TRUE(decodeNow());
    clock_.advance(299s);
    ASSERT_TRUE(decodeNow()); // reuses the model and restarts the 300 s
    EXPECT_EQ(engine_->loads, 1);
    // Counting from the first recognition, the second came at 299 s and this is 598 s, so 299 s
    // have passed since the last one. One more second makes 300 and the model is unloaded.
    clock_.advance(299s);
    EXPECT_TRUE(transcriber_->isLoaded());
    // Cleared just before the unload, so the final comparison also shows that unloading publishes
    // nothing: the list holds just the loading and ready of the reload.
    states_.clear();
    clock_.advance(1s);
    EXPECT_FALSE(transcriber_->isLoaded());
    EXPECT_EQ(transcriber_->state(), State::ready());

    ASSERT_TRUE(decodeNow()); // loads again
    EXPECT_EQ(engine_->loads, 2);
    EXPECT_EQ(states_, (std::vector<State>{State::loading(), State::ready()}));
}

// Both passes are in the downloading state when the recognition arrives and differ only in what
// lies on disk, so the disk decides whether the caller waits or is refused.
TEST_F(WhisperTranscriberTest, ARecognitionDuringADownloadWaitsOnlyForAModelAlreadyOnDisk) {
    for (const bool alreadyOnDisk : {false, true}) {
        SCOPED_TRACE(alreadyOnDisk ? "files present" : "files absent");
        QDir(support_).removeRecursively();
        engine_ = std::make_shared<FakeWhisperEngine>();
        engine_->segments = {segment(" Hi.")};
        create();
        transcriber_->prepare(); // the download is in flight until the executor runs it
        ASSERT_EQ(transcriber_->state(), State::downloading(0));
        if (alreadyOnDisk)
            install("config.json"); // e.g. the command line finished it meanwhile

        std::optional<WhisperTranscriber::TextOutcome> outcome;
        transcriber_->transcribe(silentWav(), options_,
                                 [&](const WhisperTranscriber::TextOutcome& o) { outcome = o; });
        if (!alreadyOnDisk) {
            ASSERT_TRUE(outcome); // answered before transcribe() returned
            EXPECT_EQ(std::get<WhisperError>(*outcome).errorDescription(), kNotInstalledText);
            EXPECT_TRUE(transcriber_->isPreparing()); // the download goes on
        } else {
            // With the files present the caller is queued, and its text arrives once the running
            // preparation has ended in a loaded model.
            EXPECT_FALSE(outcome);
        }
        settle();
        // Neither the refused nor the waiting recognition starts a second download.
        EXPECT_EQ(engine_->downloads, 1);
        EXPECT_EQ(transcriber_->state(), State::ready());
        if (alreadyOnDisk) {
            EXPECT_EQ(std::get<QString>(outcome.value()), "Hi.");
        }
    }
}

TEST_F(WhisperTranscriberTest, AMissingModelIsReportedAtOnceAndNeverDownloadedByARecognition) {
    create();
    std::optional<WhisperTranscriber::TextOutcome> transcribed;
    transcriber_->transcribe(silentWav(), options_,
                             [&](const WhisperTranscriber::TextOutcome& o) { transcribed = o; });
    // Checked before settle(), so the answer must have come during the call, without any
    // background job.
    ASSERT_TRUE(transcribed);
    EXPECT_EQ(std::get<WhisperError>(*transcribed), WhisperError::notInstalled());

    std::optional<WhisperDecoding::Outcome> decoded;
    transcriber_->decode(silentWav(), options_,
                         [&](const WhisperDecoding::Outcome& o) { decoded = o; });
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::get<WhisperDecoding::Failure>(*decoded),
              (WhisperDecoding::Failure{kNotInstalledText, false}));
    // Runs whatever the two recognitions may have queued; a download started by mistake would show
    // in the count below.
    settle();
    EXPECT_EQ(engine_->downloads, 0);
    EXPECT_EQ(transcriber_->state(), State::notInstalled());
}

// Sends the same canned segments through decode() and transcribe(). Where decode() marks silence
// with a flag on its failure, transcribe() answers with WhisperError::empty().
TEST_F(WhisperTranscriberTest, TurnsSegmentsIntoTextAndLanguage) {
    struct Case {
        const char* name;
        std::vector<whisper::SegmentResult> segments;
        std::optional<whisper::Error> error;
        WhisperDecoding::Outcome decoded;
        WhisperTranscriber::TextOutcome transcribed;
    };
    const WhisperDecoding::Failure nothing{"Nothing was recognised.", true};
    // Segments are joined with one space, and the first one names the language, so "Hola" in es
    // and "mundo." in en give es. An empty language code becomes no language at all.
    const Case cases[] = {
        {"segments joined, language of the first",
         {segment("Hola", "es"), segment("mundo.", "en")},
         std::nullopt,
         WhisperDecoding::Decoded{"Hola mundo.", QString("es")},
         QString("Hola mundo.")},
        {"no language",
         {segment("Hi.", "")},
         std::nullopt,
         WhisperDecoding::Decoded{"Hi.", std::nullopt},
         QString("Hi.")},
        {"only a bracketed note",
         {segment("[BLANK_AUDIO]")},
         std::nullopt,
         nothing,
         WhisperError::empty()},
        {"no segments", {}, std::nullopt, nothing, WhisperError::empty()},
        {"engine error",
         {},
         whisper::Error{whisper::Error::Kind::BadArgument, "bad options"},
         WhisperDecoding::Failure{"bad options", false},
         WhisperError::failed("bad options")},
    };
    install();
    create();
    options_.language = "es";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine_->segments = c.segments;
        engine_->recognitionError = c.error;
        const auto decoded = decodeNow();
        ASSERT_TRUE(decoded);
        // The branch follows the actual answer. If the case expected the other alternative,
        // std::get throws and the test fails.
        if (const auto* d = std::get_if<WhisperDecoding::Decoded>(&*decoded)) {
            const auto& expected = std::get<WhisperDecoding::Decoded>(c.decoded);
            EXPECT_EQ(d->text, expected.text);
            EXPECT_EQ(d->language, expected.language);
        } else {
            EXPECT_EQ(std::get<WhisperDecoding::Failure>(*decoded),
                      std::get<WhisperDecoding::Failure>(c.decoded));
        }
        std::optional<WhisperTranscriber::TextOutcome> transcribed;
        transcriber_->transcribe(
            silentWav(), options_,
            [&](const WhisperTranscriber::TextOutcome& o) { transcribed = o; });
        settle();
        EXPECT_EQ(transcribed, c.transcribed);
    }
    // The caller's options reach the engine unchanged.
    ASSERT_FALSE(engine_->recognitions.empty());
    EXPECT_EQ(engine_->recognitions.back().language, std::optional<std::string>("es"));

    // An unreadable recording fails with the reader's reason.
    std::optional<WhisperDecoding::Outcome> unreadable;
    // The model is loaded and the path names a file these tests do not create, so the failure
    // comes from reading the recording.
    transcriber_->decode(testenv::root() + "/missing.wav", options_,
                         [&](const WhisperDecoding::Outcome& o) { unreadable = o; });
    settle();
    ASSERT_TRUE(unreadable);
    const auto failure = std::get<WhisperDecoding::Failure>(*unreadable);
    EXPECT_TRUE(failure.description.contains("missing.wav")) << failure.description.toStdString();
}

TEST_F(WhisperTranscriberTest, ModelOnDiskMeansAJsonInItsFolder) {
    struct Case {
        const char* name;
        QStringList files; // created in the ggml-base folder; empty list: folder only
        bool createFolder;
        QString askedName;
        bool expected;
    };
    // The .part and lock files of a running download are no JSON, so they do not count. In the
    // last case model.json does exist in the ggml-base folder, yet a name containing path steps is
    // refused.
    const Case cases[] = {
        {"only config.json", {"config.json"}, true, "ggml-base", true},
        {"the manifest", {"ggml-base.bin", "model.json"}, true, "ggml-base", true},
        {"empty folder", {}, true, "ggml-base", false},
        {"missing folder", {}, false, "ggml-base", false},
        {"a download in progress",
         {"ggml-base.bin.part", "download.lock"},
         true,
         "ggml-base",
         false},
        {"a name that climbs out", {"model.json"}, true, "../whisper.cpp/ggml-base", false},
    };
    // One transcriber serves all cases while the folder changes beneath it, so the answer has to
    // come from the disk at each call, not from a remembered result.
    create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(support_).removeRecursively();
        if (c.createFolder)
            QDir().mkpath(folder());
        for (const QString& file : c.files)
            QFile(folder() + "/" + file).open(QIODevice::WriteOnly);
        EXPECT_EQ(transcriber_->isModelOnDisk(c.askedName), c.expected);
    }
}

TEST(WhisperTranscriberStatics, WhisperCodeOfALocale) {
    // The code is the first non-empty part between hyphens and underscores, in lower case: "-pt"
    // skips the empty start and gives "pt", while "_-_" has no part and gives nothing.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"es-CO", "es"}, {"en_US", "en"},    {"EN", "en"},        {"zh-Hant-TW", "zh"},
        {"-pt", "pt"},   {"", std::nullopt}, {"-", std::nullopt}, {"_-_", std::nullopt},
    };
    for (const auto& [identifier, expected] : cases)
        EXPECT_EQ(WhisperTranscriber::whisperCode(identifier), expected)
            << identifier.toStdString();
}

TEST(WhisperTranscriberStatics, SupportedModelsLeaveOutTheDisabledOnes) {
    // The fields are the default model, the supported ones and the disabled ones. Taking the third
    // list from the second leaves three names in their given order.
    const whisper::RecommendedModels some{
        "ggml-base", {"ggml-tiny", "ggml-base", "ggml-small", "ggml-medium"}, {"ggml-medium"}};
    EXPECT_EQ(WhisperTranscriber::supportedModels(some),
              (QStringList{"ggml-tiny", "ggml-base", "ggml-small"}));
    // Here the only supported model is disabled. Instead of an empty list the default is returned,
    // so a caller has at least one model to offer.
    const whisper::RecommendedModels none{
        "ggml-base", {"ggml-large-v3-turbo"}, {"ggml-large-v3-turbo"}};
    EXPECT_EQ(WhisperTranscriber::supportedModels(none), QStringList{"ggml-base"});
}

} // namespace
} // namespace vesk
