// Translation with the real Apertium and the pairs Debian installs (scripts/deps), through the
// same translator write mode uses.
#include "linux/ApertiumBackend.h"
#include "linux/Cld2LanguageDetector.h"
#include "stt/Languages.h"
#include "stt/LocalTranslator.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>

namespace vesk {
namespace {

using namespace std::chrono_literals;

// A safety net for a hung translation; the backend's own bound is far shorter.
constexpr auto kGiveUp = 60s;

// Flattens an outcome into one string so that a test can check success and failure with a single
// comparison. A translation becomes "text:" plus its words, and a failure becomes "unavailable:"
// plus the target language, such as "unavailable:de".
std::string describe(const LocalTranslator::Outcome& outcome) {
    if (const auto* text = std::get_if<QString>(&outcome))
        return "text:" + text->toStdString();
    return "unavailable:" + std::get<VeskSpeechError>(outcome).target().toStdString();
}

// Turns the translator's callback into a blocking call by running a local event loop until the
// callback stores its result and quits the loop.
LocalTranslator::Outcome translate(LocalTranslator& translator, const QString& text,
                                   const std::optional<QString>& from, const QString& to) {
    std::optional<LocalTranslator::Outcome> outcome;
    QEventLoop loop;
    translator.translate(text, from, to, [&](const LocalTranslator::Outcome& result) {
        outcome = result;
        loop.quit();
    });
    // The loop is also the timer's context object, so when an answer comes early the pending
    // timeout dies with the loop instead of firing later.
    QTimer::singleShot(kGiveUp, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(outcome) << "no answer for " << text.toStdString();
    // gtest's ASSERT macros can't be used in a function that returns a value, so a timeout is
    // recorded with EXPECT above and the caller still gets an ordinary failure to inspect.
    return outcome.value_or(VeskSpeechError::translationUnavailable("no answer"));
}

// Asks the backend without the translator in between, so the tests see its raw reply. The wait
// blocks this thread and runs no event loop, so the reply has to be delivered from another thread
// or before the backend's translate returns.
TranslationReply translateDirectly(TranslationBackend& backend, const QString& text,
                                   const QString& source, const QString& target) {
    // Shared with the callback, so a reply that arrives after the wait has given up still finds a
    // live promise. A promise takes one value, so the backend must answer each request no more
    // than once.
    auto promise = std::make_shared<std::promise<TranslationReply>>();
    auto answer = promise->get_future();
    backend.translate(text, source, target,
                      [promise](const TranslationReply& reply) { promise->set_value(reply); });
    if (answer.wait_for(kGiveUp) != std::future_status::ready)
        return TranslationReply::failed("no answer");
    return answer.get();
}

// Processes of a process group that are still running (zombies do not count).
QStringList liveMembers(qint64 group) {
    QStringList members;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        // A process can end between the listing and this open, and some entries of /proc have no
        // such file, so a failed open just moves on to the next entry.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (name) state ppid pgrp ..."; the name may hold spaces and brackets.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // The split starts after the last bracket, so "812 (cat) S 811 810 ..." gives S, 811, 810:
        // index 0 is the state and index 2 the process group. The size check guards both accesses
        // against a line that is too short.
        if (fields.size() > 2 && fields[2].toLongLong() == group && fields[0] != "Z")
            members << pid + " " +
                           line.mid(line.indexOf('('),
                                    line.lastIndexOf(')') + 1 - line.indexOf('('));
    }
    return members;
}

TEST(Apertium, ReportsTheInstalledPairsInTheDirectionsTheyTranslate) {
    ApertiumBackend backend;
    // Stops the test here, since the pair checks below mean nothing without an installation.
    ASSERT_TRUE(backend.isInstalled()) << "scripts/deps installs apertium";
    const QList<TranslationDirection> pairs = backend.installedPairs();
    for (const TranslationDirection& expected : QList<TranslationDirection>{{"es", "en"},
                                                                            {"en", "es"},
                                                                            {"es", "pt"},
                                                                            {"pt", "es"},
                                                                            {"es", "fr"},
                                                                            {"fr", "es"},
                                                                            {"es", "it"},
                                                                            {"it", "es"}})
        EXPECT_TRUE(pairs.contains(expected))
            << expected.source.toStdString() << "->" << expected.target.toStdString();
    // Pairs are reported only as installed and are not chained: en to es and es to pt both exist
    // above, yet en to pt must be missing.
    for (const TranslationDirection& absent :
         QList<TranslationDirection>{{"en", "pt"}, {"pt", "en"}, {"es", "de"}, {"en", "fr"}})
        EXPECT_FALSE(pairs.contains(absent))
            << absent.source.toStdString() << "->" << absent.target.toStdString();

    // List equality also checks the order of the targets. English appears among its own targets,
    // while Spanish does not appear among its own.
    const LocalTranslator translator(backend, "");
    EXPECT_EQ(translator.availableTargets({"es"}), QStringList({"en", "pt", "fr", "it"}));
    EXPECT_EQ(translator.availableTargets({"en"}), QStringList({"es", "en"}));
}

// The exact wording depends on the installed dictionaries, so each result is judged by its
// language instead: the detector has to recognise the target. Whole sentences give it enough text
// to decide.
TEST(Apertium, TranslatesIntoEachTargetLanguage) {
    struct Case {
        QString from;
        QString to;
        QString text;
    };
    const Case cases[] = {
        {"es", "en", "Mañana por la mañana tengo una reunión con el equipo de ventas."},
        {"en", "es", "Tomorrow morning I have a meeting with the sales team at the office."},
        {"es", "pt", "Mañana por la mañana tengo una reunión con el equipo de ventas."},
        {"es", "fr", "Mañana por la mañana tengo una reunión con el equipo de ventas."},
        {"es", "it", "Mañana por la mañana tengo una reunión con el equipo de ventas."},
    };
    ApertiumBackend backend;
    // One backend and one translator serve all the cases, so pipelines for several pairs are used
    // side by side.
    LocalTranslator translator(backend, "");
    for (const Case& c : cases) {
        SCOPED_TRACE((c.from + "->" + c.to).toStdString());
        const auto outcome = translate(translator, c.text, c.from, c.to);
        // Fatal, because std::get on the next line throws if the outcome holds an error.
        ASSERT_TRUE(std::holds_alternative<QString>(outcome)) << describe(outcome);
        const QString translated = std::get<QString>(outcome);
        EXPECT_FALSE(translated.isEmpty());
        // A text handed back untouched would be non-empty too, so it is ruled out separately.
        EXPECT_NE(translated, c.text);
        EXPECT_EQ(Languages::detect(Cld2LanguageDetector(), translated), c.to)
            << translated.toStdString();
    }
}

TEST(Apertium, SpecialCharactersComeThroughAndUnknownWordsAreUnmarked) {
    ApertiumBackend backend;
    LocalTranslator translator(backend, "");
    // These characters have a meaning in Apertium's stream format, so they must be escaped on the
    // way in and restored on the way out.
    const QString special = "El precio es $5 [nota] ^ / @ana <b> {x} \\ fin";
    auto outcome = translate(translator, special, "es", "en");
    ASSERT_TRUE(std::holds_alternative<QString>(outcome)) << describe(outcome);
    const QString translated = std::get<QString>(outcome);
    // Comparing counts catches a character that was lost, doubled or left with its escape. The
    // source holds one backslash, so a single escape left in the result would make two and fail.
    for (const QChar c : QStringLiteral("$[]^/@<>{}\\"))
        EXPECT_EQ(translated.count(c), special.count(c))
            << "'" << QString(c).toStdString() << "' in " << translated.toStdString();
    // Shows that the words around the special characters were still translated, not merely copied.
    EXPECT_TRUE(translated.contains("price", Qt::CaseInsensitive)) << translated.toStdString();

    // A word the dictionaries do not know comes through bare, and the NUL that would end the
    // request early is dropped.
    outcome =
        translate(translator, QString("El zxqwerty duerme") + QChar(0) + " en casa.", "es", "en");
    ASSERT_TRUE(std::holds_alternative<QString>(outcome)) << describe(outcome);
    const QString unknown = std::get<QString>(outcome);
    // The spaces on both sides are part of the check: a mark stuck to the word, as in "*zxqwerty",
    // would break the match.
    EXPECT_TRUE(unknown.contains(" zxqwerty ")) << unknown.toStdString();
    // Apertium puts one of these marks before a word it could not analyse, transfer or generate.
    EXPECT_FALSE(unknown.contains(QRegularExpression("[*#@]"))) << unknown.toStdString();
    EXPECT_TRUE(unknown.contains("sleeps")) << unknown.toStdString();
}

TEST(Apertium, MissingPairsAndBlankTextsStartNothing) {
    ApertiumBackend backend;
    LocalTranslator translator(backend, "");
    // The error names the target language that was asked for, here "de".
    EXPECT_EQ(describe(translate(translator, "Buenos días a todos", "es", "de")), "unavailable:de");
    EXPECT_EQ(describe(translate(translator, "Good morning everyone", "en", "pt")),
              "unavailable:pt");
    // Blank text counts as a successful, empty translation, not as a failure.
    EXPECT_EQ(describe(translate(translator, " \n\t ", "es", "en")), "text:");
    const TranslationReply direct = translateDirectly(backend, "  \n", "es", "en");
    // Comparing the optional with an empty string holds only if it has a value, so this tells an
    // empty success from the failure checked on the next line, which has no text at all.
    EXPECT_EQ(direct.text, QString());
    EXPECT_FALSE(translateDirectly(backend, "hola", "es", "de").text);
    // A group of 0 means that no pipeline runs for the pair. That must hold for es to en as well,
    // although the pair is installed and was asked for twice with blank text.
    for (const auto& [source, target] : {std::pair{"es", "en"}, std::pair{"es", "de"}})
        EXPECT_EQ(backend.pipelineProcessGroup(source, target), 0);
}

TEST(Apertium, KeepsOneWarmPipelineAndRestartsOneThatWasKilled) {
    ApertiumBackend backend;
    const QString text = "Esto es una prueba del traductor.";
    const TranslationReply first = translateDirectly(backend, text, "es", "en");
    ASSERT_TRUE(first.text) << first.error.toStdString();
    const qint64 group = backend.pipelineProcessGroup("es", "en");
    // This also protects the kill below: with a group of 0, the negated id would still be 0 and
    // the signal would go to the test's own process group.
    ASSERT_GT(group, 0);
    EXPECT_GE(liveMembers(group).size(), 3) << "bash and the stages share one process group";

    EXPECT_EQ(translateDirectly(backend, text, "es", "en").text, first.text);
    EXPECT_EQ(backend.pipelineProcessGroup("es", "en"), group) << "the pipeline stays warm";

    // A negative id signals the whole group, so the shell and its stages die together and nothing
    // of the old pipeline can answer.
    ASSERT_EQ(::kill(pid_t(-group), SIGKILL), 0);
    // The request after the kill has to succeed by itself; the caller sees neither an error nor a
    // need to retry.
    const TranslationReply again = translateDirectly(backend, text, "es", "en");
    EXPECT_EQ(again.text, first.text) << again.error.toStdString();
    const qint64 restarted = backend.pipelineProcessGroup("es", "en");
    EXPECT_GT(restarted, 0);
    EXPECT_NE(restarted, group);
}

// More text than a pipe holds: writing it all before reading would leave both sides waiting.
TEST(Apertium, TranslatesATextLongerThanThePipeBuffer) {
    ApertiumBackend backend;
    // One sentence is 44 bytes in UTF-8, so 1500 make 66,000, just above the 65,536 bytes a Linux
    // pipe holds by default. A much smaller count would fit into the pipe and no longer test
    // anything.
    const int sentences = 1500; // about 100 KB
    const TranslationReply reply = translateDirectly(
        backend, QString("Tengo una reunión con el equipo de ventas. ").repeated(sentences), "es",
        "en");
    ASSERT_TRUE(reply.text) << reply.error.toStdString();
    // An exact count shows that no part of the long reply was lost or repeated.
    EXPECT_EQ(reply.text->count("meeting"), sentences);
}

TEST(Apertium, StopsEveryStageWhenDestroyed) {
    // Declared outside the inner scope because the group ids are needed after the backend is gone.
    std::vector<qint64> groups;
    {
        ApertiumBackend backend;
        for (const auto& [source, target] : {std::pair{"es", "en"}, std::pair{"es", "pt"}}) {
            ASSERT_TRUE(translateDirectly(backend, "Buenos días a todos.", source, target).text);
            groups.push_back(backend.pipelineProcessGroup(source, target));
            // Proves that the group had running processes, so that finding it empty later means
            // something.
            ASSERT_FALSE(liveMembers(groups.back()).isEmpty());
        }
    }
    // Checked once, with no waiting, so the destructor must not return before the stages have
    // ended.
    for (const qint64 group : groups)
        EXPECT_EQ(liveMembers(group), QStringList()) << "group " << group;
}

// A pipeline that never answers: the text fails within the bound, and every stage is killed.
TEST(Apertium, GivesUpOnAPipelineThatDoesNotAnswer) {
    const QString folder = testenv::root() + "/silent-apertium";
    QDir().mkpath(folder + "/modes");
    // The file name alone announces the pair, here es to en. The file can stay empty because the
    // fake tool below ignores its arguments.
    QFile mode(folder + "/modes/spa-eng.mode");
    ASSERT_TRUE(mode.open(QIODevice::WriteOnly));
    mode.close();
    QFile tool(folder + "/wblank-mode");
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    // The tool prints the pipeline to run. This one reads all its input and writes nothing back,
    // so a request is accepted but never answered.
    tool.write("#!/bin/sh\necho 'cat | cat > /dev/null'\n");
    tool.close();
    // Without the execute permission the tool could not be started, and the test would see a
    // different error.
    tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    ApertiumBackend::Options options;
    options.modesFolder = folder + "/modes";
    options.modeScriptProgram = tool.fileName();
    options.timeout = 300ms;
    ApertiumBackend backend(options);
    // The second attempt shows that the stuck pipeline is not kept: each attempt runs into its own
    // timeout and leaves no process group behind.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const TranslationReply reply = translateDirectly(backend, "hola", "es", "en");
        EXPECT_FALSE(reply.text);
        EXPECT_TRUE(reply.error.contains("did not answer in time")) << reply.error.toStdString();
        EXPECT_EQ(backend.pipelineProcessGroup("es", "en"), 0);
    }
}

} // namespace
} // namespace vesk
