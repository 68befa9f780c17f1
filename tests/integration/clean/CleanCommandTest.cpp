// Runs the real program's --clean mode in the test's private folders: the user's dictionary and
// filler setting must reach the cleaner.
#include "dictionary/WordDictionary.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

struct Outcome {
    int status;
    QString out;
    QString err;
};

// Uses EXPECT, not ASSERT, because a function that returns a value cannot hold an ASSERT: a run
// that takes longer than 30 s marks the test failed, and the caller still gets an Outcome.
Outcome vesk(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.start(VESK_EXECUTABLE, arguments);
    process.write(input);
    // Gives the program its end of input; the "-" run below reads its text from there.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(CleanCommand, PrintsWhatWouldBeInsertedWithTheUsersDictionaryAndSettings) {
    {
        // The block ends before the program starts, so the entry can reach that other process only
        // through what is stored at defaultPath().
        WordDictionary dictionary(WordDictionary::defaultPath());
        dictionary.add("marta", "Marta", false);
    }
    // One rule for each piece: "um", "like" and "you know" drop out, "comma" and "question mark"
    // become signs, "new paragraph" becomes an empty line, "ana, wait, to marta" keeps only the
    // correction, and the dictionary supplies the capital in "Marta".
    const QString raw = "um, like, the demo works comma right question mark new paragraph send "
                        "it to ana, wait, to marta, you know.";
    Outcome run = vesk({"--clean", raw});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "The demo works, right?\n\nSend it to Marta.\n");

    run = vesk({"--clean", "-", "--language", "english"}, "ah, hola coma ok");
    EXPECT_EQ(run.out.toStdString(), "Hola coma ok\n"); // "coma" is Spanish
    // The text after "--" is not read as options. With "other" as the language, both "um" and
    // "comma" stay ordinary words.
    run = vesk({"--clean", "--language", "other", "--", "um comma"});
    EXPECT_EQ(run.out.toStdString(), "Um comma\n");

    {
        // The settings file the README documents, ~/.config/Vesk/Vesk.conf.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Vesk", "Vesk");
        // QSettings writes its changes out when destroyed at the end of this block, in time for
        // the next run. There "um" stays, while "comma" still becomes a sign.
        settings.setValue("removeFillers", false);
    }
    EXPECT_EQ(vesk({"--clean", "um, so comma ok"}).out.toStdString(), "Um, so, ok\n");
}

TEST(CleanCommand, RefusesBadArgumentsWithAHint) {
    for (const QStringList& arguments : {QStringList{"--clean"},
                                         {"--clean", "a", "b"},
                                         {"--clean", "a", "--language"},
                                         {"--clean", "a", "--language", "klingon"},
                                         {"--clean", "--bogus", "a"}}) {
        const Outcome run = vesk(arguments);
        EXPECT_EQ(run.status, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains("usage: vesk --clean")) << run.err.toStdString();
    }
}

TEST(CommandLine, HelpFitsEightyColumnsWithEachSummaryUnderItsMode) {
    const Outcome run = vesk({"--help"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // "  vesk OPTION SYNOPSIS" on a line of its own, then its summary on lines indented by six.
    const QRegularExpression mode(R"(^  vesk(?: (\S.*))?$)");
    const QRegularExpression summary(R"(^      \S)");
    QStringList options;
    int summaryLines = 0;
    // Starts true so that the first mode line passes; options.last() in the message would have no
    // element to return there.
    bool described = true;
    for (const QString& line : run.out.split('\n')) {
        EXPECT_LE(line.size(), 80) << line.toStdString();
        if (const QRegularExpressionMatch row = mode.match(line); row.hasMatch()) {
            EXPECT_TRUE(described) << "nothing under " << options.last().toStdString();
            options << row.captured(1).section(' ', 0, 0);
            described = false;
        } else if (summary.match(line).hasMatch()) {
            described = true;
            ++summaryLines;
        }
    }
    // The loop checks a mode only when the next one begins, so the last mode needs its own check.
    EXPECT_TRUE(described);
    EXPECT_TRUE(options.contains("--clean") && options.contains("--record") && options.contains(""))
        << options.join(',').toStdString();
    // The long summaries took more than one line each.
    EXPECT_GT(summaryLines, options.size()) << run.out.toStdString();
}

} // namespace
