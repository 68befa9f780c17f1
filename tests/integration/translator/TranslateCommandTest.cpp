// Runs the real program's --translate and --locales modes with the installed Apertium pairs.
#include "linux/Cld2LanguageDetector.h"
#include "stt/Languages.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

// Member order matters, because vesk() fills this by position: exit code, then standard output,
// then standard error.
struct Outcome {
    int status;
    QString out;
    QString err;
};

// Runs the program to its end in a process of its own, with `input` as its whole standard input.
// Both streams are captured separately, so a test can tell a result from a complaint.
Outcome vesk(const QStringList& arguments, const QByteArray& input = {},
             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(VESK_EXECUTABLE, arguments);
    process.write(input);
    // Closing sends end of file once the written bytes are out. A program that reads its text from
    // standard input to the end would otherwise wait until the 60 seconds are over.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(TranslateCommand, PrintsTheTranslationOfTheDetectedOrGivenLanguage) {
    Outcome run = vesk({"--translate", "hola, ¿cómo estás?", "--to", "en"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("Hello", Qt::CaseInsensitive)) << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith("?\n")) << run.out.toStdString();

    // The text "-" stands for standard input, which is where the sentence comes from.
    run = vesk({"--translate", "-", "--from", "es", "--to", "pt"},
               "Mañana por la mañana tengo una reunión con el equipo de ventas.\n");
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // Checks the language of the output, not its wording, so a changed dictionary in the pair
    // doesn't break the test. Spanish handed back untranslated would still fail.
    EXPECT_EQ(vesk::Languages::detect(vesk::Cld2LanguageDetector(), run.out), "pt")
        << run.out.toStdString();

    // Blank text is no error: the answer is an empty line and status 0, even with no language to
    // detect.
    run = vesk({"--translate", "   ", "--to", "en"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\n");
}

TEST(TranslateCommand, FailsWithStatusOneWhenItCannotTranslate) {
    Outcome run = vesk({"--translate", "Buenos días a todos", "--from", "es", "--to", "de"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty());
    // The message names the language for the reader, while the cause below it gives the codes of
    // the missing pair.
    EXPECT_TRUE(run.err.contains("Can't write German on this computer.")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("No installed Apertium pair translates es to de"))
        << run.err.toStdString();

    // Without Apertium's tools on the PATH, Apertium counts as not installed.
    QProcessEnvironment without = QProcessEnvironment::systemEnvironment();
    without.insert("PATH", "/nonexistent");
    // The same arguments succeed in the first test, so the changed PATH alone accounts for this
    // failure.
    run = vesk({"--translate", "hola, ¿cómo estás?", "--to", "en"}, {}, without);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("Can't write English on this computer.")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Apertium is not installed")) << run.err.toStdString();
}

TEST(TranslateCommand, RefusesBadArgumentsWithAHint) {
    // Naming QStringList in the first entry gives the loop its element type; the bare braces after
    // it have none of their own.
    for (const QStringList& arguments : {QStringList{"--translate"},
                                         {"--translate", "hola"},
                                         {"--translate", "--to", "en"},
                                         {"--translate", "hola", "--to"},
                                         {"--translate", "hola", "--to", " "},
                                         {"--translate", "hola", "--to", "en", "--from"},
                                         {"--translate", "hola", "adiós", "--to", "en"},
                                         {"--translate", "hola", "--to", "en", "--bogus"}}) {
        const Outcome run = vesk(arguments);
        // Status 2 keeps a malformed command apart from a translation that failed, which is status
        // 1.
        EXPECT_EQ(run.status, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains("usage: vesk --translate")) << run.err.toStdString();
    }
}

TEST(LocalesCommand, ListsTheTranslationTargetsOfEachLanguageOfThePair) {
    const Outcome run = vesk({"--locales"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // The default pair is Spanish and English.
    EXPECT_TRUE(run.out.contains("translation targets from es: en, pt, fr, it\n"))
        << run.out.toStdString();
    // The newline in the expected text pins the end of the list, so one more target after the last
    // would fail.
    EXPECT_TRUE(run.out.contains("translation targets from en: es, en\n")) << run.out.toStdString();
}

} // namespace
