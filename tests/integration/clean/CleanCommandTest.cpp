// Runs the real program's --clean mode in the test's private folders: the user's dictionary and
// filler setting must reach the cleaner.
#include "dictionary/WordDictionary.h"

#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

struct Outcome {
    int status;
    QString out;
    QString err;
};

// Runs the program once to its end and collects its exit code and both output streams.
Outcome vesk(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.start(VESK_EXECUTABLE, arguments);
    process.write(input);
    // Gives the program end of file on its standard input; without it a run that reads the text
    // from there would wait for more until the time limit.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(CleanCommand, PrintsWhatWouldBeInsertedWithTheUsersDictionaryAndSettings) {
    {
        WordDictionary dictionary(WordDictionary::defaultPath());
        dictionary.add("marta", "Marta", false);
    }
    const QString raw = "um, like, the demo works comma right question mark new paragraph send "
                        "it to ana, wait, to marta, you know.";
    // The fillers "um", "like" and "you know" go, "comma" and "question mark" become marks, and
    // "new paragraph" becomes an empty line. Of "to ana, wait, to marta" only the correction
    // stays, and the dictionary entry gives it its capital.
    Outcome run = vesk({"--clean", raw});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "The demo works, right?\n\nSend it to Marta.\n");

    run = vesk({"--clean", "-", "--language", "english"}, "ah, hola coma ok");
    EXPECT_EQ(run.out.toStdString(), "Hola coma ok\n"); // "coma" is Spanish
    // The text follows "--". For "other" neither the filler nor the spoken mark is touched; only
    // the first letter changes.
    run = vesk({"--clean", "--language", "other", "--", "um comma"});
    EXPECT_EQ(run.out.toStdString(), "Um comma\n");

    {
        // QSettings writes its changes at the latest when destroyed, so the block must end before
        // the next run reads them.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Vesk", "Vesk");
        settings.setValue("removeFillers", false);
    }
    // Only the fillers stay: the spoken "comma" is still turned into a mark.
    EXPECT_EQ(vesk({"--clean", "um, so comma ok"}).out.toStdString(), "Um, so, ok\n");
}

TEST(CleanCommand, RefusesBadArgumentsWithAHint) {
    // In order: no text, two texts, an option without its value, an unknown language and an
    // unknown option.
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

} // namespace
