// The transcriber on the real engine: a random-weight model fetched from the loopback hub into
// the app's model folder, loaded, and run on a recording. The words are noise; what matters is
// that download, folder layout, load and recognition fit together.
#include "fakes/LoopbackHub.h"
#include "fakes/ManualClock.h"
#include "stt/LocalWhisperEngine.h"
#include "stt/WhisperTranscriber.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace vesk {
namespace {

using State = WhisperTranscriber::State;

// Lets the background work finish and its results reach the main thread.
template <class Done> bool waitFor(Done done) {
    for (int round = 0; !done() && round < 10000; ++round) {
        QThreadPool::globalInstance()->waitForDone(100);
        QCoreApplication::processEvents();
    }
    return done();
}

TEST(WhisperTranscriberOnTheEngine, DownloadsLoadsAndRecognises) {
    QFile model(VESK_WHISPER_FIXTURES "/model-f16.bin");
    ASSERT_TRUE(model.open(QIODevice::ReadOnly));
    LoopbackHub hub;
    hub.addFile("ggml-tiny.bin", {model.readAll().toStdString()});
    qputenv("HF_ENDPOINT", QByteArray::fromStdString(hub.endpoint()));

    ManualClock clock;
    WhisperTranscriber transcriber(std::make_shared<LocalWhisperEngine>(), clock,
                                   testenv::root() + "/engine-support",
                                   [] { return QStringLiteral("ggml-tiny"); });
    std::vector<State::Kind> kinds;
    QObject::connect(&transcriber, &WhisperTranscriber::stateChanged, [&](const State& state) {
        if (kinds.empty() || kinds.back() != state.kind)
            kinds.push_back(state.kind);
    });
    EXPECT_EQ(transcriber.state(), State::notInstalled());

    transcriber.prepare();
    ASSERT_TRUE(waitFor([&] { return !transcriber.isPreparing(); }));
    EXPECT_EQ(transcriber.state(), State::ready()) << transcriber.state().description.toStdString();
    EXPECT_EQ(kinds, (std::vector<State::Kind>{State::Kind::downloading, State::Kind::loading,
                                               State::Kind::ready}));
    EXPECT_TRUE(transcriber.isLoaded());
    EXPECT_TRUE(transcriber.isModelOnDisk("ggml-tiny"));

    whisper::DecodingOptions options;
    options.temperatureFallbackCount = 0;
    std::optional<WhisperTranscriber::TextOutcome> outcome;
    transcriber.transcribe(VESK_WHISPER_FIXTURES "/signal.wav", options,
                           [&](const WhisperTranscriber::TextOutcome& o) { outcome = o; });
    ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }));
    // Random weights say something or nothing, but never fail.
    if (const auto* error = std::get_if<WhisperError>(&*outcome)) {
        EXPECT_EQ(error->kind(), WhisperError::Kind::empty)
            << error->errorDescription().toStdString();
    }
    qunsetenv("HF_ENDPOINT");
}

} // namespace
} // namespace vesk
