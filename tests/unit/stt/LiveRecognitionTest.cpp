// Recognition while the user speaks: the live streams' results replace recognising the file,
// and the file takes over wherever a stream cannot give its result.
#include "fakes/FakeSpeechBackend.h"
#include "stt/MultiLocaleRecognizer.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace vesk {
namespace {

using Locales = std::vector<std::optional<QString>>;

// The fake backend records streams and file tasks separately, which lets a test tell whether a
// text came from the live audio or from the file.
class LiveRecognitionTest : public ::testing::Test {
  protected:
    LiveRecognitionTest() {
        // Both locales can recognise a file as well as a stream, so falling back to the file is
        // possible for either one.
        for (const QString locale : {"en-US", "de-DE"}) {
            backend.addLocale(locale);
            backend.enableStreams(locale);
        }
    }

    AudioTap listen(const Locales& locales) { return recognizer.startLive(locales, {}, false); }
    void transcribe(const Locales& locales) {
        recognizer.transcribe("/tmp/speech.wav", locales, {}, false,
                              [this](const MultiLocaleRecognizer::Outcome& o) {
                                  // Counting the calls, and not just keeping the last outcome,
                                  // lets a test show that the completion ran exactly once.
                                  ++calls;
                                  outcome = o;
                              });
    }
    // The default 2048 samples at 16000 Hz mono are 128 ms of sound. The buffer lives only for the
    // duration of the tap call.
    static void speak(const AudioTap& tap, std::size_t samples = 2048) {
        const std::vector<std::int16_t> buffer(samples, 900);
        tap(buffer, AudioFormat{16000, 1});
    }
    static void settle() {
        // Several rounds, so that work posted while one round runs can still be handled in a later
        // one.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Lists the locales in the order their file tasks were started; an empty list means the file
    // was not read.
    QStringList fileLocales() const {
        QStringList locales;
        for (const auto& task : backend.started())
            locales << task.locale;
        return locales;
    }
    // Returns null if no stream was started for the locale. The tests dereference the result
    // directly, so call this after listen() with that locale in the list.
    std::shared_ptr<FakeSpeechBackend::Stream> stream(const QString& locale) const {
        for (const auto& started : backend.streams()) {
            if (started.locale == locale)
                return started.stream;
        }
        return nullptr;
    }
    // Needs a delivered outcome that holds text: check calls or settle first.
    QString text() const { return std::get<QString>(*outcome); }

    FakeSpeechBackend backend;
    // Holds on to the backend declared above it, so the order of these two members matters: the
    // recogniser is destroyed first.
    MultiLocaleRecognizer recognizer{backend};
    int calls = 0;
    std::optional<MultiLocaleRecognizer::Outcome> outcome;
};

TEST_F(LiveRecognitionTest, WhatTheStreamsHeardIsChosenAsForAFileAndTheFileIsNotRead) {
    const AudioTap tap = listen({QString("en-US"), QString("de-DE")});
    ASSERT_TRUE(tap);
    speak(tap);
    speak(tap, 1000);
    // Both buffers reach both streams: 2048 + 1000 = 3048 samples each.
    EXPECT_EQ(stream("en-US")->samplesHeard(), 3048u);
    EXPECT_EQ(stream("de-DE")->samplesHeard(), 3048u);

    transcribe({QString("en-US"), QString("de-DE")});
    // Asking for the transcription is what closes the streams' audio; their results come
    // afterwards.
    EXPECT_TRUE(stream("en-US")->isFinished());
    // German ends first but has the lower confidence, 0.4 against 0.7, so the choice can't be
    // resting on the order of arrival.
    stream("de-DE")->end(FakeSpeechBackend::text("guten morgen", {0.4f}));
    stream("en-US")->end(FakeSpeechBackend::text("good morning", {0.7f}));
    settle();
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(text(), "good morning");
    EXPECT_TRUE(fileLocales().isEmpty());
    EXPECT_FALSE(recognizer.isLive());
}

// Each case makes the German live result unusable in a different way and expects a file task for
// German alone, never for English.
TEST_F(LiveRecognitionTest, TheFileIsRecognisedWhereverTheLiveResultIsMissing) {
    struct Case {
        const char* name;
        bool germanFallsBehind;  // while recording
        bool germanFailsAtEnd;   // when its utterance ends
        Locales atRelease;       // the languages when the recording is recognised
        QStringList fileLocales; // recognised from the file
    };
    const Locales both = {QString("en-US"), QString("de-DE")};
    const std::vector<Case> cases = {
        {"a stream that fell behind while recording", true, false, both, {"de-DE"}},
        {"a stream that fails at the end", false, true, both, {"de-DE"}},
        {"the languages changed during the recording", false, false, {QString("de-DE")}, {"de-DE"}},
    };
    for (const Case& c : cases) {
        FakeSpeechBackend fresh;
        for (const QString locale : {"en-US", "de-DE"}) {
            fresh.addLocale(locale);
            fresh.enableStreams(locale);
        }
        // The live texts get low confidence, 0.2 and 0.3, against 0.9 for the file's text.
        // Whenever the file is read its text therefore wins, and a live German result used by
        // mistake would show up as "lebend" or "live".
        fresh.setStreamReply("en-US", FakeSpeechBackend::text("live", {0.2f}));
        fresh.setStreamReply("de-DE", c.germanFailsAtEnd
                                          ? SpeechTaskReport::failure("decoder gave up")
                                          : FakeSpeechBackend::text("lebend", {0.3f}));
        fresh.setReply("de-DE", FakeSpeechBackend::text("aus der datei", {0.9f}));
        MultiLocaleRecognizer subject(fresh);
        const AudioTap tap = subject.startLive(both, {}, false);
        speak(tap);
        std::shared_ptr<FakeSpeechBackend::Stream> german, english;
        // Streams are matched by locale, so the test doesn't depend on the order in which they
        // were opened.
        for (const auto& started : fresh.streams())
            (started.locale == "de-DE" ? german : english) = started.stream;
        // This has to happen before transcribe(), since the case is about a stream already lost
        // when the recording ends.
        if (c.germanFallsBehind)
            german->fallBehind();

        std::optional<MultiLocaleRecognizer::Outcome> result;
        subject.transcribe("/tmp/speech.wav", c.atRelease, {}, false,
                           [&](const MultiLocaleRecognizer::Outcome& o) { result = o; });
        settle();
        QStringList files;
        for (const auto& task : fresh.started())
            files << task.locale;
        EXPECT_EQ(files, c.fileLocales) << c.name;
        ASSERT_TRUE(result) << c.name;
        ASSERT_TRUE(std::holds_alternative<QString>(*result)) << c.name;
        // The file's text is the most confident and wins, as any candidate would.
        EXPECT_EQ(std::get<QString>(*result), "aus der datei") << c.name;
        // With a single language at release the list differs from the one listened to. The English
        // stream is dropped, and German is read from the file although its own stream never
        // failed.
        if (c.atRelease.size() == 1) {
            EXPECT_TRUE(english->isCancelled()) << c.name;
        }
        // A stream that fell behind is cancelled, not waited for, because the file now supplies
        // its result.
        if (c.germanFallsBehind) {
            EXPECT_TRUE(german->isCancelled()) << c.name;
        }
    }
}

TEST_F(LiveRecognitionTest, CancellingStopsEveryStreamAndTheNextRecognitionReadsItsFile) {
    const AudioTap tap = listen({QString("en-US"), QString("de-DE")});
    speak(tap);
    recognizer.cancelLive();
    EXPECT_TRUE(stream("en-US")->isCancelled());
    EXPECT_TRUE(stream("de-DE")->isCancelled());
    speak(tap); // a buffer already on its way is dropped
    // The count stays at the first buffer's 2048 samples; had the late buffer got through, it
    // would be 4096.
    EXPECT_EQ(stream("en-US")->samplesHeard(), 2048u);

    backend.setReply("en-US", FakeSpeechBackend::text("from the file"));
    transcribe({QString("en-US")});
    settle();
    // No live result is left over after the cancel, so the same locale now starts a file task.
    EXPECT_EQ(fileLocales(), QStringList{"en-US"});
    EXPECT_EQ(text(), "from the file");
}

// A locale that can only recognise files yields an empty tap, which tests false, and leaves the
// recogniser not live. Callers have to check the tap before feeding it audio.
TEST_F(LiveRecognitionTest, NothingListensWhenNoRecogniserStreams) {
    FakeSpeechBackend filesOnly;
    filesOnly.addLocale("en-US");
    MultiLocaleRecognizer subject(filesOnly);
    EXPECT_FALSE(subject.startLive({QString("en-US")}, {}, false));
    EXPECT_FALSE(subject.isLive());
}

} // namespace
} // namespace vesk
