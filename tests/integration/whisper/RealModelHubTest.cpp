// The real model as a user gets it: served by the loopback hub, downloaded by the transcriber
// into the app's models folder (size and SHA-256 checked), loaded, used for an English and a
// Spanish dictation with the language detected, and unloaded after five idle minutes on the
// injected clock; the next dictation loads it again from disk without the hub.
#include "RealModel.h"

#include "fakes/LoopbackHub.h"
#include "fakes/ManualClock.h"
#include "stt/LocalWhisperEngine.h"
#include "stt/SpeechTranscriber.h"
#include "stt/WhisperTranscriber.h"
#include "support/TestEnvironment.h"
#include "whisper/ModelCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <chrono>

namespace vesk {
namespace {

using State = WhisperTranscriber::State;

// Lets the background work finish and its results reach the main thread.
template <class Done> bool waitFor(Done done) {
    for (int round = 0; !done() && round < 6000; ++round) {
        QThreadPool::globalInstance()->waitForDone(100);
        QCoreApplication::processEvents();
    }
    return done();
}

WhisperDecoding::Outcome decoded(WhisperTranscriber& transcriber, const QString& path) {
    std::optional<WhisperDecoding::Outcome> outcome;
    transcriber.decode(
        path, SpeechTranscriber::transcribeOptions(std::nullopt, whisper::kMaxTokenContext),
        [&](const WhisperDecoding::Outcome& o) { outcome = o; });
    EXPECT_TRUE(waitFor([&] { return outcome.has_value(); }));
    return outcome.value_or(WhisperDecoding::Failure{QStringLiteral("no answer")});
}

TEST(RealModelFromTheHub, DownloadedLoadedUsedInBothLanguagesAndUnloadedWhenIdle) {
    QString problem;
    const QString weights = realmodel::weightsFile(&problem);
    ASSERT_FALSE(weights.isEmpty()) << problem.toStdString();
    QFile model(weights);
    ASSERT_TRUE(model.open(QIODevice::ReadOnly));
    LoopbackHub hub;
    hub.addFile("ggml-base.bin", {model.readAll().toStdString()});
    qputenv("HF_ENDPOINT", QByteArray::fromStdString(hub.endpoint()));

    const QString english = QDir(testenv::root()).filePath("english.wav");
    const QString spanish = QDir(testenv::root()).filePath("spanish.wav");
    const QString englishText =
        QStringLiteral("Thank you for your help with the project last week.");
    const QString spanishText =
        QStringLiteral("El tren sale de la estación a las ocho de la mañana.");
    ASSERT_TRUE(realmodel::speak(englishText, "en", english));
    ASSERT_TRUE(realmodel::speak(spanishText, "es", spanish));

    ManualClock clock;
    const QString support = testenv::root() + "/support";
    WhisperTranscriber transcriber(std::make_shared<LocalWhisperEngine>(), clock, support,
                                   [] { return QStringLiteral("ggml-base"); });
    transcriber.prepare();
    ASSERT_TRUE(waitFor([&] { return !transcriber.isPreparing(); }));
    ASSERT_EQ(transcriber.state(), State::ready()) << transcriber.state().description.toStdString();
    EXPECT_TRUE(QFile::exists(support + "/models/ggerganov/whisper.cpp/ggml-base/model.json"));

    for (const auto& [path, text, language] :
         {std::tuple{english, englishText, "en"}, std::tuple{spanish, spanishText, "es"}}) {
        SCOPED_TRACE(language);
        const WhisperDecoding::Outcome outcome = decoded(transcriber, path);
        const auto* heard = std::get_if<WhisperDecoding::Decoded>(&outcome);
        ASSERT_TRUE(heard) << std::get<WhisperDecoding::Failure>(outcome).description.toStdString();
        EXPECT_EQ(heard->language.value_or("-"), QString::fromLatin1(language));
        // A synthetic voice: a word or two in five may come out merged or misheard.
        EXPECT_LE(realmodel::wordErrors(text, heard->text), realmodel::words(text).size() / 5)
            << heard->text.toStdString();
    }

    // Five minutes after the last recognition started, the model leaves memory, not before.
    using std::chrono::seconds;
    clock.advance(WhisperTranscriber::kIdleUnloadDelay - seconds(1));
    EXPECT_TRUE(transcriber.isLoaded());
    clock.advance(seconds(1));
    EXPECT_FALSE(transcriber.isLoaded());
    EXPECT_EQ(transcriber.state(), State::ready()) << "still on disk";

    const std::size_t requests = hub.requests().size();
    const WhisperDecoding::Outcome again = decoded(transcriber, english);
    ASSERT_TRUE(std::holds_alternative<WhisperDecoding::Decoded>(again));
    EXPECT_TRUE(transcriber.isLoaded());
    EXPECT_EQ(hub.requests().size(), requests) << "loaded from disk, not downloaded again";
    qunsetenv("HF_ENDPOINT");
}

} // namespace
} // namespace vesk
