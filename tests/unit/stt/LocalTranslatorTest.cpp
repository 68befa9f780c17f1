/*
 * Exercises translation on the device against a fake backend: which requests are answered
 * directly, which are passed on, and how the answer is cleaned up. The helper translate() runs the
 * event loop until the completion arrives, and describe() turns the outcome into one string that
 * the case tables compare. The fake keeps the requests it received, so the tests can also prove
 * that it was not asked. The remaining tests cover the list of reachable targets and the tidying
 * of spaces before punctuation.
 */
#include "stt/LocalTranslator.h"
#include "fakes/FakeTranslationBackend.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>

namespace vesk {
namespace {

// "text:<translation>" or "unavailable:<target>", so a failing case prints readably.
std::string describe(const LocalTranslator::Outcome& outcome) {
    if (const auto* text = std::get_if<QString>(&outcome))
        return "text:" + text->toStdString();
    const auto& error = std::get<VeskSpeechError>(outcome);
    // Checked here so that each failing case also proves the kind of error, since the returned
    // string carries only the target.
    EXPECT_EQ(error.kind(), VeskSpeechError::Kind::translationUnavailable);
    return "unavailable:" + error.target().toStdString();
}

// Runs one translation to its end and checks the completion's contract on the way: not inside the
// call, and not twice while waiting. Returns nothing if 100 rounds of the event loop bring no
// answer, so a lost completion fails the test instead of hanging it.
std::optional<LocalTranslator::Outcome> translate(LocalTranslator& translator, const QString& text,
                                                  const std::optional<QString>& from,
                                                  const QString& to) {
    std::optional<LocalTranslator::Outcome> outcome;
    translator.translate(text, from, to, [&](const LocalTranslator::Outcome& o) {
        EXPECT_FALSE(outcome) << "completion ran twice";
        outcome = o;
    });
    // Holds for answers that need no backend too, such as blank text, so callers can rely on one
    // order of events.
    EXPECT_FALSE(outcome) << "completion ran inside the call";
    for (int round = 0; !outcome && round < 100; ++round)
        QCoreApplication::processEvents();
    return outcome;
}

// Directions are one-way: "es" to "pt" is here but "pt" to "es" is not, and nothing leads from
// "en" to "pt".
const QList<TranslationDirection> kPairs = {
    {"es", "en"}, {"en", "es"}, {"es", "pt"}, {"es", "fr"}, {"de", "en"}};

TEST(LocalTranslator, TranslateFollowsItsRules) {
    const auto trailingBlank = [](const FakeTranslationBackend::Request&) {
        return TranslationReply::translated(" \n\t ");
    };
    const auto failing = [](const FakeTranslationBackend::Request&) {
        return TranslationReply::failed("pipeline stopped");
    };
    const auto untidy = [](const FakeTranslationBackend::Request&) {
        return TranslationReply::translated("  Hello , how are you ?\n");
    };
    struct Case {
        const char* name;
        bool installed;
        QString locale;
        QString text;
        std::optional<QString> from;
        QString to;
        // Left empty, the fake gives its standard answer, which the expected strings show as
        // "source>target: text".
        std::function<TranslationReply(const FakeTranslationBackend::Request&)> reply;
        // Compared with what describe() returns.
        std::string expected;
        // The direction the backend was asked for; empty: it was not asked.
        QString askedSource = {};
        QString askedText = {};
    };
    // The order of the checks shows in the cases. Blank text gives an empty translation and equal
    // codes give the trimmed text, both even with nothing installed. After that the exact
    // direction must be installed, otherwise the error names the target. Without a given source,
    // the language of the locale is used, and English if there is no locale: "de" with "hallo"
    // asks for "de" to "en".
    const Case cases[] = {
        {"blank", true, "de", " \n\t ", "es", "en", {}, "text:"},
        {"blank, not installed", false, "de", "  ", "es", "en", {}, "text:"},
        {"same language", true, "de", "  hola \n", "es", "es", {}, "text:hola"},
        {"same language, not installed", false, "", " hola ", "es", "es", {}, "text:hola"},
        {"codes compare exactly", true, "", "hola", "es", "ES", {}, "unavailable:ES"},
        {"not installed", false, "", "hola", "es", "en", {}, "unavailable:en"},
        {"pair not installed", true, "", "hola", "es", "de", {}, "unavailable:de"},
        {"only the other direction", true, "", "hello", "en", "pt", {}, "unavailable:pt"},
        {"given source",
         true,
         "de",
         " hola amigo ",
         "es",
         "en",
         {},
         "text:es>en: hola amigo",
         "es",
         "hola amigo"},
        {"locale's language",
         true,
         "de",
         "hallo",
         std::nullopt,
         "en",
         {},
         "text:de>en: hallo",
         "de",
         "hallo"},
        {"no locale: English",
         true,
         "",
         "hello",
         std::nullopt,
         "es",
         {},
         "text:en>es: hello",
         "en",
         "hello"},
        {"blank answer", true, "", "hola", "es", "en", trailingBlank, "unavailable:en", "es",
         "hola"},
        {"backend failure", true, "", "hola", "es", "fr", failing, "unavailable:fr", "es", "hola"},
        {"tidied answer", true, "", "hola", "es", "en", untidy, "text:Hello, how are you?", "es",
         "hola"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTranslationBackend backend;
        backend.installed = c.installed;
        backend.pairs = kPairs;
        backend.reply = c.reply;
        LocalTranslator translator(backend, c.locale);
        const auto outcome = translate(translator, c.text, c.from, c.to);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(describe(*outcome), c.expected);
        const auto requests = backend.requests();
        // An empty askedSource means the answer had to come without the backend, so a request of
        // any kind is a failure.
        if (c.askedSource.isEmpty()) {
            EXPECT_TRUE(requests.empty());
            continue;
        }
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].source, c.askedSource);
        EXPECT_EQ(requests[0].target, c.to);
        // The backend gets the trimmed text: " hola amigo " arrives as "hola amigo".
        EXPECT_EQ(requests[0].text, c.askedText);
    }
}

TEST(LocalTranslator, CompletionIsDroppedWhenTheTranslatorIsGone) {
    FakeTranslationBackend backend;
    backend.pairs = kPairs;
    bool called = false;
    // The two texts take different paths: "hola" goes to the backend, while the blank one is
    // answered without it. Both must drop their completion, and that is why a single request is
    // expected at the end.
    for (const QString& text : {QString("hola"), QString("  ")}) {
        auto translator = std::make_unique<LocalTranslator>(backend, "");
        translator->translate(text, QString("es"), "en", [&](const auto&) { called = true; });
        // Destroyed before the event loop runs, while the answer is still pending.
        translator.reset();
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents();
    }
    EXPECT_FALSE(called);
    EXPECT_EQ(backend.requests().size(), 1u);
}

TEST(LocalTranslator, AvailableTargetsOfferOnlyInstalledDirectionsInTheUsualOrder) {
    struct Case {
        const char* name;
        bool installed;
        QList<TranslationDirection> pairs;
        QStringList from;
        QStringList expected;
    };
    // A target is offered if at least one source has a direction leading to it, and "en" is
    // offered regardless. In the case where every source counts, "es" to "pt", "en" to "es" and
    // "fr" to "it" add "pt", "es" and "it", which are listed in the usual order and not in the
    // order of the pairs.
    const Case cases[] = {
        {"not installed", false, kPairs, {"es", "en"}, {"en"}},
        {"nothing installed", true, {}, {"es", "en"}, {"en"}},
        {"English first, then fr", true, {{"es", "fr"}, {"fr", "es"}}, {"es"}, {"en", "fr"}},
        {"only the direction the data translates",
         true,
         {{"fr", "es"}, {"it", "es"}},
         {"es"},
         {"en"}},
        {"every source counts",
         true,
         {{"es", "pt"}, {"en", "es"}, {"fr", "it"}},
         {"es", "en", "pt", "fr", "it", "de"},
         {"es", "en", "pt", "it"}},
        {"no sources", true, kPairs, {}, {"en"}},
        {"English always, even with no way to reach it", true, {{"es", "pt"}}, {"pt"}, {"en"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTranslationBackend backend;
        backend.installed = c.installed;
        backend.pairs = c.pairs;
        const LocalTranslator translator(backend, "");
        EXPECT_EQ(translator.availableTargets(c.from), c.expected);
        // Listing targets must stay a plain lookup and never cost a translation.
        EXPECT_TRUE(backend.requests().empty());
    }
}

TEST(LocalTranslator, TidyRemovesBlanksBeforePunctuationOnly) {
    // Spaces and tabs before closing punctuation go, but a line break stays: "uno\n. dos\t."
    // becomes "uno\n. dos.". A space after an opening mark is kept as well, and the ends of the
    // text are trimmed.
    const std::pair<QString, QString> cases[] = {
        {"esto es una prueba .", "esto es una prueba."},
        {" Ha comido las manzanas\n", "Ha comido las manzanas"},
        {"a , b ; c : d ! e ? f \u2026 (g ) [h ] {i }", "a, b; c: d! e? f\u2026 (g) [h] {i}"},
        {"\u00bf Qu\u00e9 tal ?", "\u00bf Qu\u00e9 tal?"},
        {"uno\n. dos\t.", "uno\n. dos."},
        {"sin cambios, ya.", "sin cambios, ya."},
    };
    for (const auto& [raw, tidied] : cases)
        EXPECT_EQ(LocalTranslator::tidy(raw), tidied) << raw.toStdString();
}

} // namespace
} // namespace vesk
