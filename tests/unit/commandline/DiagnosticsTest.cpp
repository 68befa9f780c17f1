/*
 * Checks the lines and exit statuses of the Diagnostics commands for permissions, locales and
 * transcription, with fake backends for speech and translation. make() joins the fixture's state
 * to a new Diagnostics, which collects its own lines, prints them to the shared stream and can
 * also write them to a report file. A run that was carried out returns 0, one that could not be
 * returns 1, and wrong arguments return 2. Replies are set before runTranscribe because it returns
 * only once recognition has ended.
 */
#include "app/Diagnostics.h"
#include "fakes/FakeSpeechBackend.h"
#include "fakes/FakeTranslationBackend.h"
#include "stt/LocalTranslator.h"
#include "stt/TranslationTargetsReport.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

namespace vesk {
namespace {

class DiagnosticsTest : public ::testing::Test {
  protected:
    DiagnosticsTest() {
        // Four locales are supported but only two are listed as installed: es-MX has no model, and
        // es-CO relies on the one for es-ES.
        backend.addLocale("en-US");
        backend.addLocale("es-MX", false);
        backend.addLocale("es-ES");
        backend.addLocale("es-CO", {"es-ES", true, true}); // served by the Spanish model
    }

    // The microphone is read through `this` when asked for, so a test can change the field between
    // runs. The dictionary's single entry is what --context passes on as "vesk".
    Diagnostics make() {
        return Diagnostics(
            Diagnostics::Environment{backend, [this] { return microphone; }, [] { return false; },
                                     [] {
                                         return QList<DictionaryEntry>{
                                             DictionaryEntry::make("vesk", "Vesk", false, false)};
                                     },
                                     "Vesk", "/opt/vesk/bin/vesk"},
            stream);
    }

    // An unreadable file gives an empty string, so a missing report fails the comparison with the
    // expected text.
    static QString readFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    FakeSpeechBackend backend;
    bool microphone = true;
    // Declared before `stream`, which writes into it, so that it is still there when the stream is
    // destroyed.
    QString printed;
    QTextStream stream{&printed};
};

TEST_F(DiagnosticsTest, PermissionsPrintFiveLabelledLinesAndWriteTheReport) {
    const QString report = testenv::root() + "/permissions.txt";
    Diagnostics diagnostics = make();
    EXPECT_EQ(diagnostics.runPermissions({"--permissions", report}), 0);
    const QStringList expected = {
        "app:           Vesk",        "path:          /opt/vesk/bin/vesk",
        "microphone:    authorized",  "speech:        authorized",
        "accessibility: NOT trusted",
    };
    EXPECT_EQ(diagnostics.lines(), expected);
    EXPECT_EQ(printed, expected.join('\n') + '\n');
    EXPECT_EQ(readFile(report), expected.join('\n') + '\n');

    // The second run prints to the same stream, so only its own lines() are compared.
    microphone = false;
    backend.authorization = SpeechAuthorization::notDetermined;
    Diagnostics again = make();
    again.runPermissions({"--permissions"});
    EXPECT_EQ(again.lines()[2], "microphone:    denied");
    EXPECT_EQ(again.lines()[3], "speech:        notDetermined (never asked)");
}

TEST_F(DiagnosticsTest, LocalesCountTheSupportedAndListTheInstalled) {
    Diagnostics diagnostics = make();
    EXPECT_EQ(diagnostics.runLocales({"--locales"}), 0);
    EXPECT_EQ(diagnostics.lines(), QStringList({"supported: 4", "on-device installed: en-US, es-ES",
                                                "spanish supported: es-CO, es-ES, es-MX"}));
}

TEST_F(DiagnosticsTest, LocalesEndWithTheTranslationTargetsOfEachPairLanguage) {
    FakeTranslationBackend translation;
    // Pairs of source and target language. There is none from en to en, yet en is among the
    // targets of both languages, and it is the only one left when nothing is installed.
    translation.pairs = {{"es", "en"}, {"es", "fr"}, {"en", "es"}};
    LocalTranslator translator(translation, "");
    const QStringList recogniser = {"supported: 4", "on-device installed: en-US, es-ES",
                                    "spanish supported: es-CO, es-ES, es-MX"};
    for (const bool installed : {true, false}) {
        // The translator is made once, before the loop, so the second round also shows that it
        // notices the change.
        translation.installed = installed;
        Diagnostics diagnostics(
            Diagnostics::Environment{
                backend,
                [] { return true; },
                [] { return false; },
                {},
                "Vesk",
                "vesk",
                [&] {
                    // "es" is given twice and still gets a single line, in the place where it
                    // first appears.
                    return TranslationTargetsReport::lines(translator, {"es", "en", "es"});
                }},
            stream);
        EXPECT_EQ(diagnostics.runLocales({"--locales"}), 0);
        EXPECT_EQ(diagnostics.lines(),
                  recogniser + (installed ? QStringList{"translation targets from es: en, fr",
                                                        "translation targets from en: es, en"}
                                          : QStringList{"translation: Apertium is not installed "
                                                        "(only en is offered)",
                                                        "translation targets from es: en",
                                                        "translation targets from en: en"}));
    }
}

TEST_F(DiagnosticsTest, TranscribeTriesTheDefaultLanguagesInOrderOneLineEach) {
    // The confidence printed is the mean of the segments: (0.5 + 0.7) / 2 gives 0.600. The failure
    // set for es-ES also reaches es-CO, which uses that model. Neither a failure nor a missing
    // model stops the run or changes its status.
    backend.setReply("en-US", FakeSpeechBackend::text("hello there", {0.5f, 0.7f}));
    backend.setReply("es-ES", SpeechTaskReport::failure("model broke"));
    backend.defaultLocale.clear();
    QStringList without = {"--transcribe", "/tmp/take.wav"};
    Diagnostics diagnostics = make();
    EXPECT_EQ(diagnostics.runTranscribe(without), 0);
    const QStringList lines = diagnostics.lines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "file: take.wav");
    // The time taken differs from run to run, so only its form with two decimals is checked.
    EXPECT_TRUE(QRegularExpression("^en-US\\tconf 0\\.600\\t\\d+\\.\\d\\ds\\thello there$")
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], "es-CO\tERROR\tmodel broke") << "served by the Spanish model";
    EXPECT_EQ(lines[3], "es-MX\tno on-device model installed");
    EXPECT_EQ(lines[4], "es-ES\tERROR\tmodel broke");
}

TEST_F(DiagnosticsTest, TranscribeWithOneLocaleAndAReportRewritesItAfterEveryLine) {
    const QString report = testenv::root() + "/transcribe.txt";
    backend.addLocale("de-DE");
    Diagnostics diagnostics = make();
    // While recognition runs the report already holds the first line.
    QString reportWhileRecognising;
    // Has to be scheduled before the call, which blocks. The timer fires once runTranscribe waits
    // in the event loop, and as de-DE has no reply set, the task is still open for finish() to
    // end.
    QTimer::singleShot(0, [&] {
        reportWhileRecognising = readFile(report);
        backend.finish(0, FakeSpeechBackend::text("hallo", {}));
    });
    const int status = diagnostics.runTranscribe(
        {"--transcribe", "/tmp/a.wav", "de-DE", "--out", report, "--network", "--context"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(reportWhileRecognising, "file: a.wav\n");
    // One line for the file and one for de-DE: the options and the report's path are not taken for
    // languages.
    ASSERT_EQ(diagnostics.lines().size(), 2);
    EXPECT_TRUE(diagnostics.lines()[1].startsWith("de-DE\tconf 0.000\t")) << "no segments: 0";
    EXPECT_EQ(readFile(report), diagnostics.lines().join('\n') + '\n');
    const auto tasks = backend.started();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_TRUE(tasks[0].request.requiresOnDeviceRecognition) << "--network changes nothing";
    EXPECT_FALSE(tasks[0].request.addsPunctuation);
    EXPECT_EQ(tasks[0].request.contextualStrings, QStringList{"vesk"});
}

TEST_F(DiagnosticsTest, TranscribeArgumentEdgeCases) {
    {
        Diagnostics diagnostics = make();
        EXPECT_EQ(diagnostics.runTranscribe({"--transcribe"}), 2) << "no file: usage";
        EXPECT_TRUE(diagnostics.lines().isEmpty());
    }
    {
        // "--write" without a target is ignored: the default languages run.
        backend.setReply("en-US", FakeSpeechBackend::text("hi"));
        backend.setReply("es-ES", FakeSpeechBackend::text("hola"));
        Diagnostics diagnostics = make();
        EXPECT_EQ(diagnostics.runTranscribe({"--transcribe", "/tmp/a.wav", "--write"}), 0);
        // The file's line and one for each of the four default languages.
        EXPECT_EQ(diagnostics.lines().size(), 5);
        EXPECT_FALSE(backend.started().back().request.contextualStrings) << "no --context";
    }
    {
        // The refusal comes after the file's line and before any language is tried.
        backend.authorization = SpeechAuthorization::denied;
        Diagnostics diagnostics = make();
        EXPECT_EQ(diagnostics.runTranscribe({"--transcribe", "/tmp/a.wav"}), 1);
        EXPECT_EQ(diagnostics.lines(),
                  QStringList({"file: a.wav", "speech not authorized. Open Vesk normally and "
                                              "finish onboarding first."}));
    }
}

// An engine without a name, an unknown engine, a model without an engine and a model for
// pocketsphinx are all wrong usage, with status 2. Asking for an engine that is not available is
// valid usage that fails, so it gets its error line and status 1.
TEST_F(DiagnosticsTest, TranscribeEngineArguments) {
    struct Case {
        QStringList arguments;
        int status;
        QStringList lines; // empty: only the status is checked
    };
    const QString file = QStringLiteral("/tmp/a.wav");
    backend.setReply("en-US", FakeSpeechBackend::text("hi"));
    for (const Case& c : {
             Case{{"--transcribe", file, "--engine"}, 2, {}},
             Case{{"--transcribe", file, "--engine", "vosk"}, 2, {}},
             Case{{"--transcribe", file, "--model", "ggml-base"}, 2, {}},
             Case{
                 {"--transcribe", file, "--engine", "pocketsphinx", "--model", "ggml-base"}, 2, {}},
             // Whisper where this build has none: a line that says so, not a crash.
             Case{{"--transcribe", file, "--engine", "whisper", "--model", "ggml-base"},
                  1,
                  {"file: a.wav",
                   "whisper/ggml-base\tERROR\tthe Whisper engine is not available here"}},
         }) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        Diagnostics diagnostics = make();
        EXPECT_EQ(diagnostics.runTranscribe(c.arguments), c.status);
        if (!c.lines.isEmpty()) {
            EXPECT_EQ(diagnostics.lines(), c.lines);
        }
    }

    // "--engine pocketsphinx" is today's mode: the engine's name is no language to try.
    Diagnostics diagnostics = make();
    EXPECT_EQ(
        diagnostics.runTranscribe({"--transcribe", file, "--engine", "pocketsphinx", "en-US"}), 0);
    // If the engine's name were taken for a language, there would be a third line.
    ASSERT_EQ(diagnostics.lines().size(), 2);
    EXPECT_TRUE(diagnostics.lines()[1].startsWith("en-US\tconf "))
        << diagnostics.lines()[1].toStdString();
}

} // namespace
} // namespace vesk
