/*
 * Runs one recording through several language recognisers and checks which result is delivered.
 * Requested locales are first reduced to distinct usable recognisers, and each of those starts one
 * file task on the fake backend. The tests end the tasks by hand through finish(), whose index is
 * the order of starting. Those reports are handled on the main thread, so settle() has to run
 * before an outcome can be seen. Failures found before a task starts, such as a missing model or a
 * missing permission, are delivered within the call itself.
 */
#include "stt/MultiLocaleRecognizer.h"
#include "fakes/FakeSpeechBackend.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>

namespace vesk {
namespace {

using Locales = std::vector<std::optional<QString>>;

// Records what the completion received. text() and error() require an outcome of the matching
// kind, so tests check that first; isError() may be asked at any time and is false while nothing
// has arrived.
struct Delivery {
    int calls = 0;
    bool onMainThread = false;
    std::optional<MultiLocaleRecognizer::Outcome> outcome;

    QString text() const { return std::get<QString>(*outcome); }
    TranscribeError error() const { return std::get<TranscribeError>(*outcome); }
    bool isError() const { return outcome && std::holds_alternative<TranscribeError>(*outcome); }
};

class MultiLocaleRecognizerTest : public ::testing::Test {
  protected:
    void transcribe(const Locales& locales, const QStringList& context = {},
                    bool punctuate = false) {
        transcriber.transcribe("/tmp/speech.wav", locales, context, punctuate,
                               [this](const MultiLocaleRecognizer::Outcome& outcome) {
                                   ++delivery.calls;
                                   // Taken inside the completion, because afterwards the test
                                   // could no longer tell which thread had run it.
                                   delivery.onMainThread =
                                       QThread::currentThread() == qApp->thread();
                                   delivery.outcome = outcome;
                               });
    }
    // Delivers what the recognisers' threads posted to the main thread.
    void settle() { QCoreApplication::processEvents(); }

    // Locales of the recognisers actually started, in starting order, which may differ from the
    // ones requested.
    QStringList startedLocales() const {
        QStringList locales;
        for (const auto& task : backend.started())
            locales << task.locale;
        return locales;
    }

    FakeSpeechBackend backend;
    // Built on the backend above, which must be declared first so that it outlives the recogniser.
    MultiLocaleRecognizer transcriber{backend};
    Delivery delivery;
};

TEST_F(MultiLocaleRecognizerTest, ChoosesOneRecogniserPerDistinctInstalledLocale) {
    struct Case {
        const char* name;
        Locales requested;
        QStringList expectedTasks;
    };
    // Duplicates are judged by the recogniser's own locale, not by the requested one. "es-CO" and
    // "es-MX" are both served by "es-ES", so with "de-DE" three requests start two tasks. The
    // default recogniser counts too: "xx-XX" falls back to "en-US" and adds nothing if that was
    // already chosen.
    const std::vector<Case> cases = {
        {"empty list uses the default recogniser", {}, {"en-US"}},
        {"absent locale uses the default recogniser", {std::nullopt}, {"en-US"}},
        {"unknown locale falls back to the default", {QString("xx-XX")}, {"en-US"}},
        {"same locale twice runs once", {QString("de-DE"), QString("de-DE")}, {"de-DE"}},
        {"two locales served by one recogniser run once",
         {QString("es-CO"), QString("es-MX"), QString("de-DE")},
         {"es-ES", "de-DE"}},
        {"fallback that duplicates a chosen locale runs once",
         {QString("en-US"), QString("xx-XX")},
         {"en-US"}},
        {"a locale without its model is skipped when another works",
         {QString("fr-FR"), QString("de-DE")},
         {"de-DE"}},
    };
    for (const Case& c : cases) {
        FakeSpeechBackend fresh;
        fresh.addLocale("en-US");
        fresh.addLocale("de-DE");
        // Known but without an installed model, so it can be asked for and must be passed over.
        fresh.addLocale("fr-FR", false);
        // The three values are the recogniser's own locale, whether its model is installed and
        // whether it is available.
        fresh.addLocale("es-CO", {"es-ES", true, true});
        fresh.addLocale("es-MX", {"es-ES", true, true});
        MultiLocaleRecognizer subject(fresh);
        bool called = false;
        subject.transcribe("/tmp/a.wav", c.requested, {}, false,
                           [&](const MultiLocaleRecognizer::Outcome&) { called = true; });
        QStringList locales;
        for (const auto& task : fresh.started())
            locales << task.locale;
        EXPECT_EQ(locales, c.expectedTasks) << c.name;
        // No task has been finished, so a completion at this point could only come from the
        // skipped language.
        EXPECT_FALSE(called) << c.name << ": a missing language alone says nothing";
    }
}

TEST_F(MultiLocaleRecognizerTest, ReportsEveryMissingModelWhenNoneIsInstalled) {
    backend.addLocale("es-CO", false);
    backend.addLocale("en-US", false);
    // There is no settle() afterwards: with nothing to start, the error is delivered before
    // transcribe() returns.
    transcribe({QString("es-CO"), QString("en-US")});

    ASSERT_TRUE(delivery.isError());
    EXPECT_TRUE(backend.started().empty());
    // The codes keep the order of the request, and the message names the languages in that same
    // order.
    EXPECT_EQ(delivery.error().locales(), QStringList({"es-CO", "en-US"}));
    const QString message = delivery.error().description();
    EXPECT_TRUE(message.startsWith("This computer has no offline speech model for Spanish "
                                   "(Colombia) or English (United States). "))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith("Vesk will not upload your audio instead."));
}

TEST_F(MultiLocaleRecognizerTest, NamesTheRecogniserLocaleOrUnknownWhenNothingCanRecognise) {
    backend.addLocale("es-MX", {"es-ES", false, true});
    // Without a default there is nothing for an unknown or absent locale to fall back to.
    backend.defaultLocale.clear();
    transcribe({QString("es-MX"), QString("zz-ZZ"), std::nullopt});
    ASSERT_TRUE(delivery.isError());
    EXPECT_EQ(delivery.error().kind(), TranscribeError::Kind::noModelInstalled);
    // Each entry uses the best name there is: the recogniser's locale where one exists, then the
    // requested code, then "unknown" if no locale was given.
    EXPECT_EQ(delivery.error().locales(), QStringList({"es-ES", "zz-ZZ", "unknown"}));
}

TEST_F(MultiLocaleRecognizerTest, UnavailableRecogniserCountsAsMissing) {
    // The model is installed but the recogniser can't be used, and that is reported just like a
    // missing model.
    backend.addLocale("de-DE", {"de-DE", true, false});
    transcribe({QString("de-DE")});
    ASSERT_TRUE(delivery.isError());
    EXPECT_EQ(delivery.error().locales(), QStringList({"de-DE"}));
}

TEST_F(MultiLocaleRecognizerTest, KeepsTheMostConfidentThenLongestThenEarliestCandidate) {
    struct Case {
        const char* name;
        SpeechTaskReport first, second;
        bool secondFinishesFirst;
        QString expected;
    };
    // Confidence is compared first, as the mean of the segments: 0.2 and 1.0 give 0.6, which loses
    // to 0.65. Length decides next, counted in visible characters. "cafe" with a combining accent
    // and an "s" has six code units but five characters, so it ties with "cafes", and the one that
    // finished first is kept. Counting code units would let the accented text win.
    const std::vector<Case> cases = {
        {"higher confidence wins over length", FakeSpeechBackend::text("a long sentence", {0.8f}),
         FakeSpeechBackend::text("short", {0.9f}), false, "short"},
        {"equal confidence keeps the longer text", FakeSpeechBackend::text("hola", {0.7f}),
         FakeSpeechBackend::text("hello there", {0.7f}), false, "hello there"},
        {"a full tie keeps the one that finished first", FakeSpeechBackend::text("uno", {0.7f}),
         FakeSpeechBackend::text("one", {0.7f}), true, "one"},
        {"confidence is the mean of the segments",
         FakeSpeechBackend::text("mean point six", {0.2f, 1.0f}),
         FakeSpeechBackend::text("point six five", {0.65f}), false, "point six five"},
        {"no segments count as zero", FakeSpeechBackend::text("no segments", {}),
         FakeSpeechBackend::text("x", {0.01f}), false, "x"},
        {"accents count as one character each",
         FakeSpeechBackend::text(QString::fromUtf8("cafe\u0301s"), {0.5f}),
         FakeSpeechBackend::text("cafes", {0.5f}), true, "cafes"},
        {"text is trimmed", FakeSpeechBackend::text("  hello \n", {0.9f}),
         FakeSpeechBackend::text("bye", {0.1f}), false, "hello"},
    };
    for (const Case& c : cases) {
        FakeSpeechBackend fresh;
        fresh.addLocale("es-CO");
        fresh.addLocale("en-US");
        MultiLocaleRecognizer subject(fresh);
        std::optional<MultiLocaleRecognizer::Outcome> outcome;
        subject.transcribe("/tmp/a.wav", {QString("es-CO"), QString("en-US")}, {}, false,
                           [&](const MultiLocaleRecognizer::Outcome& o) { outcome = o; });
        // Index 0 is the "es-CO" task and index 1 the "en-US" one. Swapping the calls separates a
        // tie settled by finishing order from one settled by starting order.
        if (c.secondFinishesFirst) {
            fresh.finish(1, c.second);
            fresh.finish(0, c.first);
        } else {
            fresh.finish(0, c.first);
            fresh.finish(1, c.second);
        }
        // Both tasks have ended, yet the choice is made only once the event loop runs.
        EXPECT_FALSE(outcome) << c.name << ": selection waits for the main loop";
        settle();
        ASSERT_TRUE(outcome) << c.name;
        EXPECT_EQ(std::get<QString>(*outcome), c.expected) << c.name;
    }
}

TEST_F(MultiLocaleRecognizerTest, ErrorsAndEmptyResults) {
    struct Case {
        const char* name;
        SpeechTaskReport first, second;
        // If this is set, the outcome must be that text; if not, it must be an error whose
        // description equals the field below.
        std::optional<QString> text;
        QString error;
    };
    // High confidence doesn't help: text that is empty after trimming is no candidate at all.
    const auto whitespace = FakeSpeechBackend::text(" \n\t", {0.9f});
    // Any usable text beats an error, even at 0.1 confidence. Without one, the first error to
    // arrive is reported, and the general message appears only if there was no error either.
    const std::vector<Case> cases = {
        {"one error, one text: the text",
         SpeechTaskReport::failure("model broke"),
         FakeSpeechBackend::text("hello", {0.1f}),
         QString("hello"),
         {}},
        {"both fail: the first error to arrive", SpeechTaskReport::failure("first"),
         SpeechTaskReport::failure("second"), std::nullopt, "first"},
        {"only whitespace: nothing recognised", whitespace, whitespace, std::nullopt,
         "Nothing was recognised."},
        {"whitespace and an error: the error", whitespace, SpeechTaskReport::failure("disk"),
         std::nullopt, "disk"},
    };
    for (const Case& c : cases) {
        FakeSpeechBackend fresh;
        fresh.addLocale("es-CO");
        fresh.addLocale("en-US");
        MultiLocaleRecognizer subject(fresh);
        std::optional<MultiLocaleRecognizer::Outcome> outcome;
        subject.transcribe("/tmp/a.wav", {QString("es-CO"), QString("en-US")}, {}, false,
                           [&](const MultiLocaleRecognizer::Outcome& o) { outcome = o; });
        fresh.finish(0, c.first);
        fresh.finish(1, c.second);
        settle();
        ASSERT_TRUE(outcome) << c.name;
        if (c.text) {
            EXPECT_EQ(std::get<QString>(*outcome), *c.text) << c.name;
        } else {
            ASSERT_TRUE(std::holds_alternative<TranscribeError>(*outcome)) << c.name;
            EXPECT_EQ(std::get<TranscribeError>(*outcome).description(), c.error) << c.name;
        }
    }
}

// Each task may end once. If further reports from the first task were counted, the run would look
// complete while the second is still working.
TEST_F(MultiLocaleRecognizerTest, IgnoresReportsAfterATaskHasEnded) {
    backend.addLocale("en-US");
    backend.addLocale("de-DE");
    transcribe({QString("en-US"), QString("de-DE")});
    backend.finish(0, FakeSpeechBackend::text("hello", {0.5f}));
    // A late error or a second result from the same task must not end the run early.
    backend.finish(0, SpeechTaskReport::failure("late"));
    // At 0.99 this would beat "hello" if it were accepted, so the final text shows whether it was
    // dropped.
    backend.finish(0, FakeSpeechBackend::text("again", {0.99f}));
    // Partial results and empty reports change nothing.
    SpeechTaskReport partial = FakeSpeechBackend::text("hal", {0.99f});
    // Turns the report into an interim result, which must neither end the task nor become a
    // candidate.
    partial.result->isFinal = false;
    backend.finish(1, partial);
    backend.finish(1, SpeechTaskReport{});
    settle();
    EXPECT_EQ(delivery.calls, 0);
    // Both tasks still count although the first has ended: they are released together when the run
    // completes.
    EXPECT_EQ(transcriber.tasksInFlight(), 2u);

    // The second task's first final result ends the run. Its 0.4 is below the 0.5 of "hello",
    // which therefore wins.
    backend.finish(1, FakeSpeechBackend::text("hallo", {0.4f}));
    settle();
    EXPECT_EQ(delivery.calls, 1);
    EXPECT_EQ(delivery.text(), "hello");
    EXPECT_EQ(transcriber.tasksInFlight(), 0u);
}

TEST_F(MultiLocaleRecognizerTest, RequestsStayOnDeviceWithCappedContextualStrings) {
    backend.addLocale("en-US");
    backend.addLocale("de-DE");
    QStringList many;
    // 150 words are more than a request may carry, so the cut at 100 becomes visible: word0 to
    // word99 stay and the rest is dropped.
    for (int i = 0; i < 150; ++i)
        many << QString("word%1").arg(i);
    transcribe({QString("en-US"), QString("de-DE")}, many, true);
    // Starts while the first two tasks are still open, and so becomes the third task, at index 2.
    transcribe({QString("en-US")}, {}, false);

    const auto tasks = backend.started();
    ASSERT_EQ(tasks.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        const SpeechRequest& request = tasks[i].request;
        EXPECT_EQ(request.filePath, "/tmp/speech.wav");
        // This flag keeps the recognition on the computer, so it must be set for each language's
        // request, not just the first.
        EXPECT_TRUE(request.requiresOnDeviceRecognition);
        EXPECT_FALSE(request.reportsPartialResults);
        EXPECT_TRUE(request.addsPunctuation);
        ASSERT_TRUE(request.contextualStrings);
        EXPECT_EQ(*request.contextualStrings, many.mid(0, 100));
    }
    EXPECT_FALSE(tasks[2].request.addsPunctuation);
    // An empty list is passed on as no value at all, not as an empty list.
    EXPECT_FALSE(tasks[2].request.contextualStrings) << "no strings: none are set";
}

// Permission is checked before anything else: no recogniser is requested and no task started, and
// the error arrives within the call.
TEST_F(MultiLocaleRecognizerTest, RefusesWithoutAuthorizationBeforeCreatingAnyRecogniser) {
    backend.addLocale("en-US");
    backend.authorization = SpeechAuthorization::denied;
    transcribe({QString("en-US")});
    ASSERT_TRUE(delivery.isError());
    EXPECT_EQ(delivery.error().kind(), TranscribeError::Kind::notAuthorized);
    EXPECT_EQ(delivery.error().description(),
              "Speech Recognition is not allowed. Grant it in the system's privacy settings.");
    EXPECT_TRUE(backend.recognizerRequests().isEmpty());
    EXPECT_TRUE(backend.started().empty());
}

TEST_F(MultiLocaleRecognizerTest, DeliversOnTheMainThreadWhenTasksEndOnWorkers) {
    backend.addLocale("en-US");
    backend.addLocale("de-DE");
    transcribe({QString("en-US"), QString("de-DE")});
    // The tasks end on two worker threads in no fixed order. The confidences differ, so "hello"
    // wins either way.
    std::thread a([&] { backend.finish(0, FakeSpeechBackend::text("hello", {0.6f})); });
    std::thread b([&] { backend.finish(1, FakeSpeechBackend::text("hallo", {0.5f})); });
    // Both threads must be done before settle(), otherwise a report might not yet be posted when
    // the events are processed.
    a.join();
    b.join();
    settle();
    EXPECT_EQ(delivery.calls, 1);
    EXPECT_TRUE(delivery.onMainThread);
    EXPECT_EQ(delivery.text(), "hello");
}

TEST_F(MultiLocaleRecognizerTest, NeverCompletesOnceTheTranscriberIsGone) {
    backend.addLocale("en-US");
    bool called = false;
    {
        // The inner scope destroys the recogniser while its task is still open in the backend,
        // which outlives it. The later finish() must then reach nobody and must not run the
        // completion.
        MultiLocaleRecognizer shortLived(backend);
        shortLived.transcribe("/tmp/a.wav", {QString("en-US")}, {}, false,
                              [&](const MultiLocaleRecognizer::Outcome&) { called = true; });
    }
    backend.finish(0, FakeSpeechBackend::text("hello"));
    settle();
    EXPECT_FALSE(called);
}

} // namespace
} // namespace vesk
