// Recognition with the real PocketSphinx and Debian's English model on synthesized speech.
#include "linux/PocketSphinxBackend.h"
#include "linux/SpeechAudioReader.h"
#include "platform/RecognisedPunctuation.h"
#include "stt/MultiLocaleRecognizer.h"
#include "stt/SpeechAvailability.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <sndfile.h>

#include <climits>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>

namespace vesk {
namespace {

// Feeds sample recordings to the backend both ways, whole from their files and live in buffers,
// and checks the text, errors and decoder state that come back. The helpers turn the recogniser's
// callbacks into plain return values by running an event loop until an outcome or a timeout, and
// texts are mostly compared by their words. A live test calls startLive first, pushes samples
// through the returned tap, then asks the same recogniser for the outcome of the same recording.
// Many tests share one backend and so its loaded decoder; those that need other options or a fresh
// decoder build their own.
const QString kSamples = QStringLiteral(VESK_SOURCE_DIR "/share/samples");
const QString kSystemModels = QStringLiteral("/usr/share/pocketsphinx/model");

// One backend for the whole program so that the English model loads once. It is left alive
// at exit: its workers must not be torn down after the application object.
PocketSphinxBackend& sharedBackend() {
    // Created by the first test that asks for it and kept for the later ones, so tests that use it
    // must leave no live stream open behind them.
    static auto* backend = new PocketSphinxBackend();
    return *backend;
}

QString sampleText(const QString& name) {
    QFile file(kSamples + "/" + name + ".txt");
    // A text that cannot be opened comes back empty, which wordsFound scores as 0, so a missing
    // sample fails the threshold checks instead of passing them.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList words(const QString& text) {
    QString lower = text.toLower();
    // Everything but letters, apostrophes and spaces becomes a space, so "Well, it's 5" gives
    // "well" and "it's". Case, punctuation and digits therefore cannot make two texts differ.
    lower.replace(QRegularExpression("[^a-z' ]"), " ");
    return lower.split(' ', Qt::SkipEmptyParts);
}

// Share of the reference words found in the recognised text.
double wordsFound(const QString& reference, const QString& recognised) {
    // Each match is taken out of this list, so a repeated word counts only as often as it was
    // recognised. For the reference "the cat the dog" and the recognised "the dog cat", the second
    // "the" finds nothing and the share is 3 / 4 = 0.75. Order and surplus recognised words do not
    // change the score.
    QStringList remaining = words(recognised);
    const QStringList expected = words(reference);
    int found = 0;
    for (const QString& word : expected)
        found += remaining.removeOne(word) ? 1 : 0;
    return expected.isEmpty() ? 0 : static_cast<double>(found) / expected.size();
}

// Decodes a recording from its file with a recogniser of its own: no live run was started on it,
// so there is no stream whose result it could take. The locales are passed on in the order given.
MultiLocaleRecognizer::Outcome transcribe(SpeechBackend& backend, const QString& path,
                                          std::vector<std::optional<QString>> locales,
                                          bool punctuation = false) {
    MultiLocaleRecognizer transcriber(backend);
    std::optional<MultiLocaleRecognizer::Outcome> outcome;
    QEventLoop loop;
    // The loop is also the timer's context object, so a timer still pending when the function
    // returns goes away with the loop.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit); // a hung decoder fails, not blocks
    transcriber.transcribe(path, locales, {}, punctuation,
                           [&](const MultiLocaleRecognizer::Outcome& o) {
                               outcome = o;
                               loop.quit();
                           });
    // The callback may already have run inside transcribe(). Its quit() then had no running loop
    // to end, and entering exec() now would wait for the whole timeout.
    if (!outcome)
        loop.exec();
    if (!outcome)
        return TranscribeError::failed("timed out");
    return *outcome;
}

// Like transcribe(), but on the caller's recogniser, so that a run begun with startLive can supply
// the outcome. The path names the same recording, for when the live result cannot be used, and the
// punctuation choice should match the one given to startLive.
MultiLocaleRecognizer::Outcome wait(MultiLocaleRecognizer& recognizer, const QString& path,
                                    bool punctuation = false) {
    std::optional<MultiLocaleRecognizer::Outcome> outcome;
    QEventLoop loop;
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    recognizer.transcribe(path, {QString("en-US")}, {}, punctuation,
                          [&](const MultiLocaleRecognizer::Outcome& o) {
                              outcome = o;
                              loop.quit();
                          });
    if (!outcome)
        loop.exec();
    return outcome ? *outcome : TranscribeError::failed("timed out");
}

// Feeds a recording to a live run in the recorder's buffers (48 kHz stereo, as a sound card
// delivers), letting the decoder catch up after `catchUpEvery` buffers, as one that keeps up
// with the speaker does; stops after `limit` buffers.
void feed(PocketSphinxBackend& backend, const AudioTap& tap, const std::vector<std::int16_t>& mono,
          int catchUpEvery = 1, size_t limit = SIZE_MAX) {
    constexpr size_t kFrames = 2048;
    std::vector<std::int16_t> stereo;
    for (size_t i = 0; i < mono.size(); ++i) {
        // The last sample has no successor and serves as its own, so the recording ends on three
        // equal values.
        const std::int16_t next = i + 1 < mono.size() ? mono[i + 1] : mono[i];
        for (int step = 0; step < 3; ++step) {
            // Three output frames for each input sample take 16 kHz to 48 kHz along a straight
            // line: between 300 and 600 come 300, 400 and 500. The arithmetic is done in int,
            // where the difference of two 16-bit samples fits, and the result lies between the
            // two, so the cast loses nothing but the fraction.
            const auto value = static_cast<std::int16_t>(mono[i] + (next - mono[i]) * step / 3);
            stereo.push_back(value);
            stereo.push_back(value);
        }
    }
    size_t buffers = 0;
    // Positions count single values, two to a frame, hence the step of 4096 for 2048 frames, about
    // 43 ms of sound. The last buffer may be shorter.
    for (size_t at = 0; at < stereo.size() && buffers < limit; at += kFrames * 2, ++buffers) {
        const size_t n = std::min(kFrames * 2, stereo.size() - at);
        tap(std::span(stereo).subspan(at, n), AudioFormat{48000, 2});
        // With 1 the worker is waited for after every buffer. A number larger than the count of
        // buffers means no wait at all, which lets a backlog build up.
        if ((buffers + 1) % static_cast<size_t>(catchUpEvery) == 0) {
            // A failed ASSERT returns from this helper only: the test is marked as failed, but its
            // body carries on after the call.
            ASSERT_TRUE(backend.waitForLiveWorkers(60000));
        }
    }
}

// The samples are interleaved, one value per channel for each frame, and `format` joins the
// container and the sample encoding. Floats run from -1 to 1, and libsndfile converts them when
// the encoding is PCM.
void writeWav(const QString& path, const std::vector<float>& interleaved, int channels, int rate,
              int format) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    // This libsndfile call counts frames, not values, so the size is divided by the channels:
    // 96000 stereo values are 48000 frames.
    sf_writef_float(file, interleaved.data(),
                    static_cast<sf_count_t>(interleaved.size() / channels));
    // Closing completes the file, so it has to happen before a test reads the path back.
    sf_close(file);
}

TEST(PocketSphinx, ASentenceComesBackWithMostOfItsWordsEvenWhenTheOtherLanguageIsMissing) {
    // German has no model on this machine: English alone still answers, without complaint.
    const auto outcome = transcribe(sharedBackend(), kSamples + "/dictation-en.wav",
                                    {QString("de-DE"), QString("en-US")});
    // The message is evaluated only when the assertion fails, that is when the variant does hold
    // an error; on success this std::get would throw.
    ASSERT_TRUE(std::holds_alternative<QString>(outcome))
        << std::get<TranscribeError>(outcome).description().toStdString();
    const QString text = std::get<QString>(outcome);
    EXPECT_GE(wordsFound(sampleText("dictation-en"), text), 0.7) << text.toStdString();
}

TEST(PocketSphinx, StereoAudioAtAnotherRateIsConvertedBeforeRecognition) {
    const auto mono = SpeechAudioReader::readMono16k(kSamples + "/callback-en.wav");
    ASSERT_TRUE(mono.error.isEmpty());
    // 48 kHz stereo float, the left channel louder than the right.
    std::vector<float> stereo;
    for (size_t i = 0; i + 1 < mono.samples.size(); ++i) {
        for (int step = 0; step < 3; ++step) {
            // Dividing by 32768 maps 16-bit samples to floats from -1 up to just under 1. The
            // three steps then interpolate from 16 kHz to 48 kHz as feed() does.
            const float a = mono.samples[i] / 32768.0f, b = mono.samples[i + 1] / 32768.0f;
            const float value = a + (b - a) * static_cast<float>(step) / 3.0f;
            stereo.push_back(value);
            stereo.push_back(value * 0.5f);
        }
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("stereo48k.wav");
    writeWav(path, stereo, 2, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT);

    const auto converted = SpeechAudioReader::readMono16k(path);
    ASSERT_TRUE(converted.error.isEmpty()) << converted.error.toStdString();
    // N samples give (N - 1) * 3 frames here, as the last one only serves as an end point, so
    // about N - 1 should come back. The margin of 20 leaves room for what the resampling adds or
    // drops at the ends.
    EXPECT_NEAR(static_cast<double>(converted.samples.size()), mono.samples.size(), 20.0);

    const auto outcome = transcribe(sharedBackend(), path, {QString("en-US")});
    ASSERT_TRUE(std::holds_alternative<QString>(outcome));
    EXPECT_GE(wordsFound(sampleText("callback-en"), std::get<QString>(outcome)), 0.7)
        << std::get<QString>(outcome).toStdString();
}

TEST(PocketSphinx, SilenceIsNothingRecognised) {
    QTemporaryDir dir;
    const QString path = dir.filePath("silence.wav");
    // 24000 zero samples at 16 kHz are one and a half seconds of silence.
    writeWav(path, std::vector<float>(16000 * 3 / 2, 0.0f), 1, 16000,
             SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const auto outcome = transcribe(sharedBackend(), path, {QString("en-US")});
    ASSERT_TRUE(std::holds_alternative<TranscribeError>(outcome))
        << std::get<QString>(outcome).toStdString();
    // Silence has its own kind, apart from `failed`: the audio was read and decoded, but there
    // were no words in it.
    EXPECT_EQ(std::get<TranscribeError>(outcome).kind(), TranscribeError::Kind::empty);
}

TEST(PocketSphinx, AFileThatIsNotAudioFailsWithAReason) {
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.wav");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The name and the first four bytes look like a WAV file, so the failure has to come from
    // reading the contents.
    file.write("RIFF this is not really audio");
    // QFile buffers what is written; closing puts it on disk before the backend opens the same
    // path.
    file.close();
    const auto outcome = transcribe(sharedBackend(), path, {QString("en-US")});
    ASSERT_TRUE(std::holds_alternative<TranscribeError>(outcome));
    const TranscribeError error = std::get<TranscribeError>(outcome);
    EXPECT_EQ(error.kind(), TranscribeError::Kind::failed);
    EXPECT_TRUE(error.description().startsWith("The recording could not be read"))
        << error.description().toStdString();
}

TEST(PocketSphinx, AMissingModelIsReportedNotRecognised) {
    QTemporaryDir empty;
    PocketSphinxBackend::Options options;
    // Both folders point to an empty directory, so a model installed on the machine cannot be
    // found and the result does not depend on it.
    options.systemModelFolder = empty.path();
    options.userModelFolder = empty.path();
    PocketSphinxBackend bare(options);
    const auto outcome = transcribe(bare, kSamples + "/callback-en.wav", {QString("en-US")});
    ASSERT_TRUE(std::holds_alternative<TranscribeError>(outcome));
    const TranscribeError error = std::get<TranscribeError>(outcome);
    EXPECT_EQ(error.kind(), TranscribeError::Kind::noModelInstalled);
    // The error carries the locale identifiers for code to use, while its description names the
    // language in words.
    EXPECT_EQ(error.locales(), QStringList{"en-US"});
    EXPECT_TRUE(error.description().contains("English (United States)"));
}

TEST(PocketSphinx, FindsModelsTheUserAddedAndServesALanguageByItsModel) {
    // A user's "en-GB" folder made of the system model's files.
    QTemporaryDir user;
    // The folder is spelt in lower case with an underscore, yet the model must be listed as
    // "en-GB" below: folder names are normalised like the locales a caller asks for.
    const QString folder = user.filePath("en_gb");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString system = kSystemModels + "/en-us";
    // An installed model needs the acoustic folder, the dictionary and the language model. They
    // are linked instead of copied, and the links go with the temporary folder.
    ASSERT_TRUE(QFile::link(system + "/en-us", folder + "/acoustic"));
    ASSERT_TRUE(QFile::link(system + "/cmudict-en-us.dict", folder + "/words.dict"));
    ASSERT_TRUE(QFile::link(system + "/en-us.lm.bin", folder + "/words.lm.bin"));
    QDir().mkpath(user.filePath("fr-FR"));  // incomplete: not installed
    QDir().mkpath(user.filePath("..evil")); // not a locale at all

    PocketSphinxBackend::Options options;
    // The system folder keeps its default, so the backend sees the user's en-GB beside the
    // installed en-US.
    options.userModelFolder = user.path();
    options.systemLocale = "C";
    PocketSphinxBackend backend(options);

    EXPECT_TRUE(backend.supportedLocales().contains("en-GB"));
    EXPECT_TRUE(backend.supportedLocales().contains("en-US"));
    struct Case {
        QString asked;
        QString servedBy; // empty: no recogniser
        bool onDevice;
    };
    // An exact match wins after normalising, so "en_us" gets en-US. Other English requests, "en"
    // and "en-AU" among them, go to en-GB although en-US is there too. "fr-CA" gets the fr-FR
    // recogniser, which exists but reports no on-device recognition because its folder is
    // incomplete. Unknown languages, path-like names and the empty string get none.
    const std::vector<Case> cases = {
        {"en-IN", "en-GB", true},  {"en-GB", "en-GB", true}, {"en_us", "en-US", true},
        {"en", "en-GB", true},     {"en-AU", "en-GB", true}, {"fr-FR", "fr-FR", false},
        {"fr-CA", "fr-FR", false}, {"xx-YY", "", false},     {"../en-US", "", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        const auto recognizer = backend.recognizer(c.asked);
        if (c.servedBy.isEmpty()) {
            EXPECT_EQ(recognizer, nullptr) << c.asked.toStdString();
            // A null recogniser is the expected answer here, and the checks below would
            // dereference it.
            continue;
        }
        ASSERT_NE(recognizer, nullptr) << c.asked.toStdString();
        EXPECT_EQ(recognizer->localeIdentifier(), c.servedBy) << c.asked.toStdString();
        EXPECT_EQ(recognizer->supportsOnDeviceRecognition(), c.onDevice) << c.asked.toStdString();
    }
    EXPECT_EQ(SpeechAvailability::installedLocales(backend), QStringList({"en-GB", "en-US"}));
    ASSERT_NE(backend.defaultRecognizer(), nullptr);
    EXPECT_EQ(backend.defaultRecognizer()->localeIdentifier(), "en-US") << "C speaks English";
}

TEST(PocketSphinx, AHandWrittenDictionaryIsReadWithItsVariantsAndOddLines) {
    // A user's model whose dictionary holds only the sentence's words, separated by tabs, with
    // second pronunciations, comments and lines the recogniser must pass over.
    const QString system = kSystemModels + "/en-us";
    QFile cmudict(system + "/cmudict-en-us.dict");
    ASSERT_TRUE(cmudict.open(QIODevice::ReadOnly));
    const QStringList wanted = words(sampleText("dictation-en"));
    QByteArray dictionary = "## the sentence's words\n;; and nothing else\n\n";
    int variants = 0;
    while (!cmudict.atEnd()) {
        const QByteArray line = cmudict.readLine();
        // The entry's word is what stands before the first space, including a variant number:
        // "read(2) R EH D" gives "read(2)".
        const QByteArray word = line.left(line.indexOf(' '));
        // The first test drops the variant number, so "read(2)" is kept when the sentence has
        // "read". The second takes entries without a parenthesis as they stand.
        if (wanted.contains(QString::fromLatin1(word.left(word.indexOf('(')))) ||
            wanted.contains(QString::fromLatin1(word))) {
            variants += word.contains('(') ? 1 : 0;
            // Every space becomes a tab, between the sounds as well as after the word, and the
            // line keeps its own newline.
            dictionary += QByteArray(line).replace(' ', '\t');
        }
    }
    // Without at least one second pronunciation in the dictionary, the test would not exercise
    // variants at all.
    ASSERT_GT(variants, 0);
    // Three additions: a word the sentence does not contain, a word with no pronunciation, and a
    // variant numbered 9 whose sounds are not in the English phone set. None of them may keep the
    // model from loading.
    dictionary += "zzqxv\tZ IH K S\nlonelyword\nplease(9)\tQQ RR\n";

    QTemporaryDir user;
    const QString folder = user.filePath("en-GB");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(system + "/en-us", folder + "/acoustic"));
    ASSERT_TRUE(QFile::link(system + "/en-us.lm.bin", folder + "/words.lm.bin"));
    QFile file(folder + "/words.dict");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(dictionary);
    file.close();
    PocketSphinxBackend::Options options;
    options.userModelFolder = user.path();
    PocketSphinxBackend backend(options);

    const auto outcome = transcribe(backend, kSamples + "/dictation-en.wav", {QString("en-GB")});
    ASSERT_TRUE(std::holds_alternative<QString>(outcome))
        << std::get<TranscribeError>(outcome).description().toStdString();
    // The threshold is 0.9 and not the usual 0.7, because the dictionary leaves the decoder hardly
    // any words but the right ones to choose from.
    EXPECT_GE(wordsFound(sampleText("dictation-en"), std::get<QString>(outcome)), 0.9)
        << std::get<QString>(outcome).toStdString();
}

TEST(PocketSphinx, HeardLiveASentenceGivesTheWordsOfItsFile) {
    for (const QString sample : {"dictation-en", "callback-en"}) {
        const QString path = kSamples + "/" + sample + ".wav";
        const auto file = transcribe(sharedBackend(), path, {QString("en-US")});
        ASSERT_TRUE(std::holds_alternative<QString>(file)) << sample.toStdString();

        MultiLocaleRecognizer recognizer(sharedBackend());
        const AudioTap tap = recognizer.startLive({QString("en-US")}, {}, false);
        ASSERT_TRUE(tap);
        feed(sharedBackend(), tap, SpeechAudioReader::readMono16k(path).samples);
        const auto live = wait(recognizer, path);
        ASSERT_TRUE(std::holds_alternative<QString>(live))
            << std::get<TranscribeError>(live).description().toStdString();
        // The words must be equal and in the same order, which is stricter than the share used
        // elsewhere: both runs hear the same speech through the same model.
        EXPECT_EQ(words(std::get<QString>(live)), words(std::get<QString>(file)))
            << sample.toStdString();
        EXPECT_EQ(sharedBackend().openLiveStreams(), 0);
    }
}

TEST(PocketSphinx, AskedForPunctuationTheWordsComeBackAsASentenceFromTheFileAndLive) {
    const QString path = kSamples + "/dictation-en.wav";
    const auto plain = transcribe(sharedBackend(), path, {QString("en-US")});
    ASSERT_TRUE(std::holds_alternative<QString>(plain));
    // The expected sentence is made from the plain result, so the test checks that punctuation was
    // applied and does not depend on which words the model heard.
    const QString expected =
        RecognisedPunctuation::punctuated(std::get<QString>(plain), QStringLiteral("en-US"));
    // Shows that the punctuation step really adds a full stop to this text, which the checks on
    // both results rely on.
    ASSERT_TRUE(expected.endsWith('.')) << expected.toStdString();

    const auto file = transcribe(sharedBackend(), path, {QString("en-US")}, true);
    ASSERT_TRUE(std::holds_alternative<QString>(file));
    EXPECT_EQ(std::get<QString>(file), expected);

    MultiLocaleRecognizer recognizer(sharedBackend());
    const AudioTap tap = recognizer.startLive({QString("en-US")}, {}, true);
    ASSERT_TRUE(tap);
    feed(sharedBackend(), tap, SpeechAudioReader::readMono16k(path).samples);
    const auto live = wait(recognizer, path, true);
    ASSERT_TRUE(std::holds_alternative<QString>(live))
        << std::get<TranscribeError>(live).description().toStdString();
    // The live result is not held to the exact sentence as the file's is: it must end as a
    // sentence and have the same words.
    EXPECT_TRUE(std::get<QString>(live).endsWith('.')) << std::get<QString>(live).toStdString();
    EXPECT_EQ(words(std::get<QString>(live)), words(std::get<QString>(plain)));
}

TEST(PocketSphinx, ARecordingIsHeardTheSameAfterLiveUtterancesAtAnotherLevel) {
    // Live utterances leave the decoder a running cepstral mean; a whole recording is normalised
    // over its own, so a quiet microphone heard before it changes none of its words.
    PocketSphinxBackend backend;
    // A backend of its own, so that no utterance from an earlier test has touched the decoder
    // before the first transcription.
    const QString path = kSamples + "/dictation-en.wav";
    const auto first = transcribe(backend, path, {QString("en-US")});
    ASSERT_TRUE(std::holds_alternative<QString>(first));

    std::vector<std::int16_t> quiet =
        SpeechAudioReader::readMono16k(kSamples + "/callback-en.wav").samples;
    for (std::int16_t& sample : quiet)
        sample = static_cast<std::int16_t>(sample / 30);
    for (int utterance = 0; utterance < 3; ++utterance) {
        MultiLocaleRecognizer recognizer(backend);
        const AudioTap tap = recognizer.startLive({QString("en-US")}, {}, false);
        ASSERT_TRUE(tap);
        feed(backend, tap, quiet);
        // The text is of no interest here; waiting ends the utterance, so that the next round and
        // the final recording find the decoder free.
        wait(recognizer, kSamples + "/callback-en.wav");
    }

    const auto again = transcribe(backend, path, {QString("en-US")});
    ASSERT_TRUE(std::holds_alternative<QString>(again));
    // Compares the complete text and not a share of words, since any change would mean that state
    // was carried over from the live runs.
    EXPECT_EQ(std::get<QString>(again).toStdString(), std::get<QString>(first).toStdString());
}

TEST(PocketSphinx, CancellingMidUtteranceLeavesTheLiveDecoderIdleAndReady) {
    auto& backend = sharedBackend();
    const QString path = kSamples + "/callback-en.wav";
    const auto samples = SpeechAudioReader::readMono16k(path).samples;
    {
        MultiLocaleRecognizer recognizer(backend);
        const AudioTap tap = recognizer.startLive({QString("en-US")}, {}, false);
        ASSERT_TRUE(tap);
        // Ten buffers of 2048 frames are about 0.43 s at 48 kHz, so the cancellation comes while
        // the utterance is still open.
        feed(backend, tap, samples, 1, 10);
        EXPECT_EQ(backend.openLiveStreams(), 1);
        recognizer.cancelLive();
        // The recorder may still deliver a buffer after the cancellation. The tap must stay
        // callable, and the buffer must not open a stream again, which the count below checks.
        tap(std::vector<std::int16_t>(4096, 500), AudioFormat{48000, 2}); // a late buffer
        ASSERT_TRUE(backend.waitForLiveWorkers(60000));
        EXPECT_EQ(backend.openLiveStreams(), 0);
    }
    // The next dictation starts a clean utterance.
    MultiLocaleRecognizer recognizer(backend);
    const AudioTap tap = recognizer.startLive({QString("en-US")}, {}, false);
    feed(backend, tap, samples);
    const auto live = wait(recognizer, path);
    ASSERT_TRUE(std::holds_alternative<QString>(live));
    EXPECT_GE(wordsFound(sampleText("callback-en"), std::get<QString>(live)), 0.7)
        << std::get<QString>(live).toStdString();
}

TEST(PocketSphinx, AStreamBehindItsDecoderCatchesUpUnlessItsBacklogLimitIsPassed) {
    // The whole sentence arrives at once while a new decoder still loads, as for the first
    // dictation after the start. Catching up is quicker than decoding the file again, so the
    // live result is taken; only a stream allowed almost no backlog hands the recording to the
    // file, and says why.
    const struct {
        std::optional<double> maximumBacklogSeconds; // absent: the app's own limit
        // Only the beginning of lastWay() is compared, as the reason goes on after these words.
        const char* way;
    } cases[] = {{std::nullopt, "live"}, {0.2, "from the file (live recognition fell"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        PocketSphinxBackend::Options options;
        if (c.maximumBacklogSeconds)
            options.maximumLiveBacklogSeconds = *c.maximumBacklogSeconds;
        PocketSphinxBackend backend(options);
        const QString path = kSamples + "/dictation-en.wav";
        MultiLocaleRecognizer recognizer(backend);
        const AudioTap tap = recognizer.startLive({QString("en-US")}, {}, false);
        ASSERT_TRUE(tap);
        // With so large an interval feed() does not wait for the worker within this recording. The
        // 0.2 s limit is 9600 frames at 48 kHz, so the fifth buffer, reaching 10240, already
        // passes it if nothing has been decoded.
        feed(backend, tap, SpeechAudioReader::readMono16k(path).samples, 1000000);
        const auto outcome = wait(recognizer, path);
        ASSERT_TRUE(std::holds_alternative<QString>(outcome))
            << std::get<TranscribeError>(outcome).description().toStdString();
        EXPECT_GE(wordsFound(sampleText("dictation-en"), std::get<QString>(outcome)), 0.7)
            << std::get<QString>(outcome).toStdString();
        EXPECT_TRUE(recognizer.lastWay().startsWith(c.way)) << recognizer.lastWay().toStdString();
        // The stream is closed on the worker, so the count is read only once the worker has
        // nothing left to do.
        ASSERT_TRUE(backend.waitForLiveWorkers(60000));
        EXPECT_EQ(backend.openLiveStreams(), 0);
    }
}

// What a recognition straight from the backend reported, written on the decoder's worker.
struct Reported {
    // Guards the report, which the worker writes while the test's thread reads it.
    std::mutex mutex;
    std::optional<SpeechTaskReport> report;

    // The handler captures `this`, so the object must outlive the recognition it is given to. A
    // later report replaces an earlier one.
    SpeechReportHandler handler() {
        return [this](const SpeechTaskReport& r) {
            std::lock_guard lock(mutex);
            report = r;
        };
    }
    // Returns a copy made under the lock, so the caller can examine it while the worker goes on;
    // it is empty until something has been reported.
    std::optional<SpeechTaskReport> get() {
        std::lock_guard lock(mutex);
        return report;
    }
};

TEST(PocketSphinx, ARecordingWaitsWhileALiveUtteranceHoldsTheSharedDecoder) {
    // One decoder per language serves both: a recording that comes while a stream's utterance
    // is open is decoded once the stream has let go, and neither disturbs the other.
    auto& backend = sharedBackend();
    const QString live = kSamples + "/callback-en.wav";
    const QString recording = kSamples + "/dictation-en.wav";
    MultiLocaleRecognizer recognizer(backend);
    const AudioTap tap = recognizer.startLive({QString("en-US")}, {}, false);
    ASSERT_TRUE(tap);
    feed(backend, tap, SpeechAudioReader::readMono16k(live).samples);

    Reported file;
    // Asked of the backend's recogniser directly, because the helpers above would sit in their
    // event loop until the timeout: no outcome can come before the live utterance ends.
    backend.recognizer("en-US")->recognize(MultiLocaleRecognizer::request(recording, {}, false),
                                           file.handler());
    // This has to return although the recording is still waiting; a recording held back by an open
    // stream does not count as work in progress.
    ASSERT_TRUE(backend.waitForLiveWorkers(60000));
    EXPECT_FALSE(file.get()) << "decoded while the live utterance held the decoder";

    // Collecting the live outcome ends the utterance and frees the decoder, and only then can the
    // waiting recording be decoded.
    const auto heard = wait(recognizer, live);
    ASSERT_TRUE(std::holds_alternative<QString>(heard));
    EXPECT_GE(wordsFound(sampleText("callback-en"), std::get<QString>(heard)), 0.7)
        << std::get<QString>(heard).toStdString();
    ASSERT_TRUE(backend.waitForLiveWorkers(60000));
    const auto report = file.get();
    ASSERT_TRUE(report && report->result);
    EXPECT_GE(wordsFound(sampleText("dictation-en"), report->result->formattedString), 0.7)
        << report->result->formattedString.toStdString();
}

TEST(PocketSphinx, AStreamDroppedMidUtteranceLetsGoOfTheDecoder) {
    auto& backend = sharedBackend();
    const QString path = kSamples + "/dictation-en.wav";
    const auto english = backend.recognizer("en-US");
    {
        std::shared_ptr<SpeechStream> stream = english->startStream({});
        ASSERT_TRUE(stream);
        const auto samples = SpeechAudioReader::readMono16k(path).samples;
        // One second of speech at 16 kHz, enough to have an utterance under way when the stream is
        // destroyed at the end of the block.
        stream->append(std::span(samples).first(16000), AudioFormat{16000, 1});
        ASSERT_TRUE(backend.waitForLiveWorkers(60000));
    } // neither finished nor cancelled
    Reported file;
    english->recognize(MultiLocaleRecognizer::request(path, {}, false), file.handler());
    // The recording can be decoded only if destroying the stream released the decoder; otherwise
    // the wait ends with no report and the next assertion fails.
    ASSERT_TRUE(backend.waitForLiveWorkers(60000));
    const auto report = file.get();
    ASSERT_TRUE(report && report->result) << "the recording still waits for the dropped stream";
    EXPECT_GE(wordsFound(sampleText("dictation-en"), report->result->formattedString), 0.7);
    EXPECT_EQ(backend.openLiveStreams(), 0);
}

TEST(PocketSphinx, AModelLoadsOnceAndIsReused) {
    auto& backend = sharedBackend();
    QTemporaryDir dir;
    const QString path = dir.filePath("silence.wav");
    writeWav(path, std::vector<float>(16000, 0.0f), 1, 16000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // The outcome is ignored: a second of silence is a short way to make sure that the model is
    // loaded, whether or not an earlier test has already done so.
    transcribe(backend, path, {QString("en-US")});
    const auto loaded = backend.modelLoadSeconds("en-US");
    ASSERT_TRUE(loaded);
    EXPECT_GT(*loaded, 0.0);
    transcribe(backend, path, {QString("en-US")});
    // A second load would be timed anew and practically never give the same number, so an equal
    // value shows that the first load was kept.
    EXPECT_EQ(backend.modelLoadSeconds("en-US"), loaded);
}

} // namespace
} // namespace vesk
