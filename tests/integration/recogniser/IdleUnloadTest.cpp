// A PocketSphinx language left idle is unloaded on the injected clock and comes back at its next
// use, live while the user speaks, with what it had learnt of the channel.
#include "fakes/ManualClock.h"
#include "linux/PocketSphinxBackend.h"
#include "linux/SpeechAudioReader.h"
#include "stt/MultiLocaleRecognizer.h"

#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <span>

namespace vesk {
namespace {

using namespace std::chrono_literals;

const QString kSamples = QStringLiteral(VESK_SOURCE_DIR "/share/samples");

QStringList words(const QString& text) {
    QString lower = text.toLower();
    lower.replace(QRegularExpression("[^a-z' ]"), " ");
    return lower.split(' ', Qt::SkipEmptyParts);
}

QString sampleText(const QString& name) {
    QFile file(kSamples + "/" + name + ".txt");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Share of the reference words found in the recognised text.
double wordsFound(const QString& reference, const QString& recognised) {
    QStringList remaining = words(recognised);
    const QStringList expected = words(reference);
    int found = 0;
    for (const QString& word : expected)
        found += remaining.removeOne(word) ? 1 : 0;
    return expected.isEmpty() ? 0 : static_cast<double>(found) / expected.size();
}

struct Dictation {
    QString text; // empty when nothing was recognised
    QString way;  // "live", or "from the file (…)"
};

MultiLocaleRecognizer::Outcome wait(MultiLocaleRecognizer& recognizer, const QString& path,
                                    const QStringList& context) {
    std::optional<MultiLocaleRecognizer::Outcome> outcome;
    QEventLoop loop;
    QTimer::singleShot(120000, &loop, &QEventLoop::quit); // a hung decoder fails, not blocks
    recognizer.transcribe(path, {QString("en-US")}, context, false,
                          [&](const MultiLocaleRecognizer::Outcome& o) {
                              outcome = o;
                              loop.quit();
                          });
    if (!outcome)
        loop.exec();
    return outcome ? *outcome : TranscribeError::failed("timed out");
}

Dictation textOf(MultiLocaleRecognizer& recognizer, const QString& path,
                 const QStringList& context = {}) {
    const auto outcome = wait(recognizer, path, context);
    const auto* text = std::get_if<QString>(&outcome);
    return {text ? *text : QString(), recognizer.lastWay()};
}

// A dictation of `path` heard live, its buffers (16 kHz, as the recorder's) arriving all at once:
// they wait for a decoder that is still loading. `context`: the user's words.
Dictation dictateLive(PocketSphinxBackend& backend, const QString& path,
                      const QStringList& context = {}) {
    MultiLocaleRecognizer recognizer(backend);
    const AudioTap tap = recognizer.startLive({QString("en-US")}, context, false);
    if (!tap)
        return {};
    const std::vector<std::int16_t> samples = SpeechAudioReader::readMono16k(path).samples;
    for (std::size_t at = 0; at < samples.size(); at += 2048)
        tap(std::span(samples).subspan(at, std::min<std::size_t>(2048, samples.size() - at)),
            AudioFormat{16000, 1});
    return textOf(recognizer, path, context);
}

// Advances the idle time and lets the decoder's worker do what fell due.
void idle(ManualClock& clock, PocketSphinxBackend& backend, Duration by) {
    clock.advance(by);
    ASSERT_TRUE(backend.waitForLiveWorkers(60000));
}

PocketSphinxBackend::Options unloadingOn(ManualClock& clock) {
    PocketSphinxBackend::Options options;
    options.scheduler = &clock;
    return options;
}

TEST(PocketSphinxIdleUnload, AnIdleLanguageUnloadsAfterFiveMinutesAndComesBackWithItsChannel) {
    ManualClock clock;
    PocketSphinxBackend backend(unloadingOn(clock));
    const QString path = kSamples + "/dictation-en.wav";
    // With the user's words, as the app dictates: their model must go with the decoder (the
    // sanitizer's leak check sees a language model kept alive).
    const QStringList context = {QStringLiteral("Dashwood"), QStringLiteral("zorblat")};
    const Dictation warm = dictateLive(backend, path, context);
    ASSERT_EQ(warm.way, "live");
    ASSERT_GE(wordsFound(sampleText("dictation-en"), warm.text), 0.7) << warm.text.toStdString();
    const Dictation warmAgain = dictateLive(backend, path, context);

    idle(clock, backend, 299s);
    EXPECT_TRUE(backend.isModelLoaded("en-US")) << "unloaded before five idle minutes";
    idle(clock, backend, 1s);
    EXPECT_FALSE(backend.isModelLoaded("en-US"));
    EXPECT_EQ(clock.pending(), 0u) << "nothing to unload, nothing scheduled";

    // The press loads it again while the sentence is spoken; the stream catches up and the
    // decoder starts from the channel it knew, so it hears what the warm one heard.
    const Dictation cold = dictateLive(backend, path, context);
    EXPECT_EQ(cold.way, "live");
    EXPECT_EQ(words(cold.text), words(warmAgain.text));
    EXPECT_TRUE(backend.isModelLoaded("en-US"));

    // A recording decoded from its file after an unload loads the model too.
    idle(clock, backend, 300s);
    ASSERT_FALSE(backend.isModelLoaded("en-US"));
    MultiLocaleRecognizer recognizer(backend);
    const Dictation file = textOf(recognizer, path, context);
    EXPECT_GE(wordsFound(sampleText("dictation-en"), file.text), 0.7) << file.text.toStdString();
    EXPECT_EQ(backend.openLiveStreams(), 0);
}

TEST(PocketSphinxIdleUnload, EveryUseStartsTheIdleTimeAgainAndAnOpenDictationKeepsItsModel) {
    ManualClock clock;
    PocketSphinxBackend backend(unloadingOn(clock));
    const QString path = kSamples + "/callback-en.wav";
    backend.recognizer("en-US")->prepare(); // as at the start of the app
    ASSERT_TRUE(backend.waitForLiveWorkers(60000));
    ASSERT_TRUE(backend.isModelLoaded("en-US"));
    idle(clock, backend, 200s);
    ASSERT_EQ(dictateLive(backend, path).way, "live");
    idle(clock, backend, 200s);
    EXPECT_TRUE(backend.isModelLoaded("en-US")) << "the dictation did not count as a use";

    // A dictation still being recorded when the idle time is up keeps the decoder.
    MultiLocaleRecognizer recognizer(backend);
    const AudioTap tap = recognizer.startLive({QString("en-US")}, {}, false);
    ASSERT_TRUE(tap);
    const std::vector<std::int16_t> samples = SpeechAudioReader::readMono16k(path).samples;
    const std::size_t half = samples.size() / 2;
    tap(std::span(samples).first(half), AudioFormat{16000, 1});
    idle(clock, backend, 300s);
    EXPECT_TRUE(backend.isModelLoaded("en-US"));
    tap(std::span(samples).subspan(half), AudioFormat{16000, 1});
    const Dictation held = textOf(recognizer, path);
    EXPECT_EQ(held.way, "live");
    EXPECT_GE(wordsFound(sampleText("callback-en"), held.text), 0.7) << held.text.toStdString();
    // Its idle time began again when it was found still open.
    idle(clock, backend, 300s);
    EXPECT_FALSE(backend.isModelLoaded("en-US"));
}

} // namespace
} // namespace vesk
