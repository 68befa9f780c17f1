/*
 * Runs WordDictionary against a real JSON file in a temporary folder. Constructing it loads the
 * file or writes the seed, and adding, starring or removing saves the list again. Most tests
 * therefore prepare the file, construct the dictionary, change it and compare memory with what is
 * on disk. A file that cannot be decoded is handled in two ways: construction moves it aside and
 * starts from the seed, while reload() leaves both the file and the entries as they are.
 */
#include "dictionary/WordDictionary.h"

#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

class WordDictionaryTest : public testing::Test {
  protected:
    // Must stay above path, which is built from it, since members are initialised in the order
    // they are declared. The folder is deleted with the fixture.
    QTemporaryDir dir;
    QString path = dir.filePath("dictionary.json");

    // Replaces the whole file. A failed ASSERT_TRUE leaves only this helper, not the test that
    // called it, and it compiles only because the return type is void.
    void write(const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A missing file and an empty one both give an empty array, so tests about whether a file
    // exists ask QFile::exists().
    QByteArray fileBytes() const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Uses the dictionary's own decode(); a file it refuses counts as no entries.
    QList<DictionaryEntry> onDisk() const {
        return WordDictionary::decode(fileBytes()).value_or(QList<DictionaryEntry>{});
    }
    QStringList asideFiles() const {
        return QDir(dir.path()).entryList({"dictionary.json.corrupt-*"}, QDir::Files);
    }
    static QStringList spokenOf(const QList<DictionaryEntry>& entries) {
        QStringList spoken;
        for (const DictionaryEntry& e : entries)
            spoken << e.spoken;
        return spoken;
    }
};

// A complete entry without the array brackets, so tests can wrap it as it is or damage one part
// first.
const QByteArray validEntry =
    R"({"id":"6F1C2A3B-1111-4222-8333-944455556666","spoken":"kubernetes","written":"K8s",)"
    R"("starred":true,"isSnippet":false})";

TEST_F(WordDictionaryTest, FirstStartWritesTheStarredSeed) {
    WordDictionary dictionary(path);
    ASSERT_EQ(dictionary.entries().size(), 2);
    EXPECT_EQ(dictionary.entries()[0].spoken, "vesk");
    EXPECT_EQ(dictionary.entries()[0].written, "Vesk");
    EXPECT_EQ(dictionary.entries()[1].spoken, "vesk bien");
    EXPECT_EQ(dictionary.entries()[1].written, "Vesk bien.");
    for (const DictionaryEntry& entry : dictionary.entries()) {
        EXPECT_TRUE(entry.starred);
        EXPECT_FALSE(entry.isSnippet);
    }
    EXPECT_EQ(onDisk(), dictionary.entries());
    // The blank after the colon shows that the file is written in Qt's indented form, unlike the
    // compact validEntry.
    EXPECT_TRUE(fileBytes().contains(R"("isSnippet": false)"));
    EXPECT_TRUE(asideFiles().isEmpty());
}

TEST_F(WordDictionaryTest, StoredEntriesLoadAsTheyAreAndAnEmptyArrayStaysEmpty) {
    write("[" + validEntry + "]");
    WordDictionary dictionary(path);
    ASSERT_EQ(dictionary.entries().size(), 1);
    // The id is stored in upper case and QUuid prints lower case, so the same id looks different
    // here.
    EXPECT_EQ(dictionary.entries()[0].id.toString(QUuid::WithoutBraces),
              "6f1c2a3b-1111-4222-8333-944455556666");
    EXPECT_TRUE(dictionary.entries()[0].starred);

    write("[]");
    // An empty array is a valid list without words, so it is not taken for a first start and gets
    // no seed.
    EXPECT_TRUE(WordDictionary(path).entries().isEmpty());
    EXPECT_EQ(fileBytes(), "[]");
}

TEST_F(WordDictionaryTest, UndecodableFileIsMovedAsideBeforeTheSeedIsWritten) {
    QByteArray noStar = validEntry;
    noStar.replace(R"("starred":true,)", "");
    QByteArray stringStar = validEntry;
    stringStar.replace(R"("starred":true)", R"("starred":"yes")");
    // QUuid itself can read an id in braces, so refusing it is a rule of this file format.
    QByteArray bracedId = validEntry;
    bracedId.replace(R"("6F1C2A3B-1111-4222-8333-944455556666")",
                     R"("{6F1C2A3B-1111-4222-8333-944455556666}")");
    // One bad element spoils the whole file: in the last case the good entry before 42 is not kept
    // either. A file of zero bytes counts as broken too, unlike a missing one.
    const QList<QByteArray> broken = {"",
                                      "{ not json",
                                      R"({"spoken":"x"})",
                                      "[" + validEntry + ",]",
                                      "[" + noStar + "]",
                                      "[" + stringStar + "]",
                                      "[" + bracedId + "]",
                                      "[" + validEntry + ",42]"};
    for (const QByteArray& bytes : broken) {
        SCOPED_TRACE(bytes.toStdString());
        // The check below expects exactly one file set aside, so the one from the previous round
        // has to go.
        for (const QString& old : asideFiles())
            QFile::remove(dir.filePath(old));
        write(bytes);
        WordDictionary dictionary(path);
        EXPECT_EQ(spokenOf(dictionary.entries()), QStringList({"vesk", "vesk bien"}));
        EXPECT_EQ(onDisk(), dictionary.entries());
        const QStringList aside = asideFiles();
        ASSERT_EQ(aside.size(), 1);
        QFile kept(dir.filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The file set aside keeps the original bytes, so nothing the user had in it is lost.
        EXPECT_EQ(kept.readAll(), bytes);
    }
}

TEST_F(WordDictionaryTest, AddingTheSameSpokenFormInOtherCaseUpdatesTheEntry) {
    write("[" + validEntry + "]");
    WordDictionary dictionary(path);
    // A copy, because add() changes the entry in the list.
    const DictionaryEntry before = dictionary.entries()[0];
    int changes = 0;
    QObject::connect(&dictionary, &WordDictionary::changed, [&] { ++changes; });

    // The entry is found by its spoken form, trimmed and without regard to case. Its id, star and
    // stored spelling stay; the written form and the snippet flag are replaced.
    EXPECT_TRUE(dictionary.add("  Kubernetes \n", " k8s ", true));
    ASSERT_EQ(dictionary.entries().size(), 1);
    const DictionaryEntry& after = dictionary.entries()[0];
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.spoken, "kubernetes");
    EXPECT_EQ(after.written, "k8s");
    EXPECT_TRUE(after.starred);
    EXPECT_TRUE(after.isSnippet);
    EXPECT_EQ(onDisk(), dictionary.entries());
    EXPECT_EQ(changes, 1);

    EXPECT_TRUE(dictionary.add("docker", "Docker", false));
    EXPECT_EQ(spokenOf(dictionary.entries()), QStringList({"kubernetes", "docker"}));
    // A new entry goes to the end of the list and starts without a star.
    EXPECT_FALSE(dictionary.entries()[1].starred);
}

TEST_F(WordDictionaryTest, TextsAreTrimmedAndCutInUserPerceivedCharacters) {
    write("[]");
    WordDictionary dictionary(path);
    const QString thumbs = QString("👍🏽");  // one character, four UTF-16 units
    const QString accented = QString("e\u0301"); // one character, two code points

    ASSERT_TRUE(dictionary.add(accented.repeated(70), thumbs.repeated(100), false));
    ASSERT_TRUE(dictionary.add("long", QString("x").repeated(100), false));
    ASSERT_TRUE(dictionary.add("snippet", QString("y").repeated(5000), true));
    // A snippet loses blanks and tabs at its ends, but a line break stops the trimming. This text
    // begins and ends with one and stays whole, while the " k8s " snippet in the test above lost
    // its blanks.
    ASSERT_TRUE(dictionary.add("lines", "\n\t Dear team,\nthanks \t\n", true));
    ASSERT_TRUE(dictionary.add("plain", "\n Dear team \n", false));

    const QList<DictionaryEntry>& e = dictionary.entries();
    // The limits are 60 characters for the spoken form, 80 for a written one and 4000 for a
    // snippet. Here 60 accented letters are 120 UTF-16 units and 80 thumbs are 320; counting units
    // instead would leave only 20 thumbs.
    EXPECT_EQ(e[0].spoken, accented.repeated(60));
    EXPECT_EQ(e[0].written, thumbs.repeated(80));
    EXPECT_EQ(e[1].written.size(), 80);
    EXPECT_EQ(e[2].written.size(), 4000);
    EXPECT_EQ(e[3].written, "\n\t Dear team,\nthanks \t\n");
    EXPECT_EQ(e[4].written, "Dear team");
    EXPECT_EQ(onDisk(), e);
}

TEST_F(WordDictionaryTest, BlankTextsAreRefusedAndNothingIsWritten) {
    WordDictionary dictionary(path);
    // Removes the seed just written, so that any save by the refused calls would show as a new
    // file.
    QFile::remove(path);
    EXPECT_FALSE(dictionary.add(" \t\n", "written", false));
    EXPECT_FALSE(dictionary.add("spoken", " \n \t", false));
    EXPECT_FALSE(dictionary.add("spoken", " \t ", true));
    EXPECT_EQ(dictionary.entries().size(), 2);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(WordDictionaryTest, StarsAndRemovalsFindEntriesById) {
    write("[]");
    WordDictionary dictionary(path);
    dictionary.add("zeta", "Z", false);
    dictionary.add("beta", "the second letter", false);
    dictionary.add("Alpha", "A", false);
    dictionary.toggleStar(dictionary.entries()[0]);
    // Starred entries come first and the others follow by spoken form. Only the returned list is
    // sorted; the dictionary keeps the order of adding, so beta is still at index 1 below.
    EXPECT_EQ(spokenOf(DictionaryEntry::sorted(dictionary.entries())),
              QStringList({"zeta", "Alpha", "beta"}));

    const DictionaryEntry beta = dictionary.entries()[1];
    dictionary.remove(beta);
    EXPECT_EQ(spokenOf(dictionary.entries()), QStringList({"zeta", "Alpha"}));
    EXPECT_EQ(onDisk(), dictionary.entries());

    // A stale entry from a list shown before the removal changes nothing and writes nothing.
    QFile::remove(path);
    dictionary.toggleStar(beta);
    EXPECT_FALSE(QFile::exists(path));
    dictionary.remove(beta); // removing saves even when nothing was removed
    EXPECT_EQ(onDisk(), dictionary.entries());
}

TEST_F(WordDictionaryTest, SearchLooksAtBothFormsIgnoringCaseInDisplayOrder) {
    write("[]");
    WordDictionary dictionary(path);
    dictionary.add("zeta", "last letter", false);
    dictionary.add("beta", "Second LETTER", false);
    dictionary.add("gamma", "third", false);
    dictionary.toggleStar(dictionary.entries()[0]);

    // The query is trimmed first. Both words match by their written form, and zeta leads because
    // it is starred.
    EXPECT_EQ(spokenOf(dictionary.matches(" letter\t")), QStringList({"zeta", "beta"}));
    EXPECT_EQ(spokenOf(dictionary.matches("AMM")), QStringList({"gamma"}));
    // A blank query filters nothing and gives the whole list in display order.
    EXPECT_EQ(spokenOf(dictionary.matches(" \t ")), QStringList({"zeta", "beta", "gamma"}));
    EXPECT_TRUE(dictionary.matches("nothing").isEmpty());
}

TEST_F(WordDictionaryTest, AFullDiskKeepsTheFileAndTheWordUntilTheNextSave) {
    WordDictionary dictionary(path);
    const QByteArray before = fileBytes();
    {
        // With the limit at the present size, a longer file cannot be written, as on a full disk.
        // The braces lift the limit before the checks and the next save.
        const testenv::FileSizeLimit fullDisk(static_cast<rlim_t>(before.size()));
        // True means the word was taken into the list, not that it reached the disk; saveProblem()
        // tells about that.
        ASSERT_TRUE(dictionary.add("kubernetes", "K8s", false));
    }
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(spokenOf(dictionary.entries()), QStringList({"vesk", "vesk bien", "kubernetes"}));
    EXPECT_FALSE(dictionary.saveProblem().isEmpty());

    // Each save writes the whole list, so this one also brings "kubernetes" to the disk.
    ASSERT_TRUE(dictionary.add("vesk", "VESK", false));
    EXPECT_TRUE(dictionary.saveProblem().isEmpty());
    EXPECT_EQ(onDisk(), dictionary.entries());
}

// The file edited while Vesk runs: good entries replace those in memory; a file half written or
// gone changes nothing and stays where it is; nor does anything while memory holds a change the
// disk refused.
TEST_F(WordDictionaryTest, ReloadTakesTheFileAsEditedElsewhereUnlessItCannotBeTrusted) {
    WordDictionary dictionary(path);
    int changes = 0;
    QObject::connect(&dictionary, &WordDictionary::changed, [&] { ++changes; });

    dictionary.reload(); // the file as this dictionary wrote it
    // Reading back the same entries is not a change, so no signal goes out.
    EXPECT_EQ(changes, 0);

    write("[" + validEntry + "]");
    dictionary.reload();
    EXPECT_EQ(spokenOf(dictionary.entries()), QStringList({"kubernetes"}));
    EXPECT_EQ(changes, 1);

    for (const QByteArray& unreadable : {QByteArray("[{\"id\":"), QByteArray()}) {
        write(unreadable);
        dictionary.reload();
        EXPECT_EQ(spokenOf(dictionary.entries()), QStringList({"kubernetes"}));
        // Another program may be halfway through writing, so reload() does not move the file aside
        // as construction does.
        EXPECT_TRUE(asideFiles().isEmpty());
    }
    QFile::remove(path);
    dictionary.reload();
    EXPECT_EQ(spokenOf(dictionary.entries()), QStringList({"kubernetes"}));
    EXPECT_EQ(changes, 1);

    // A change the full disk refused is newer than any file.
    write("[" + validEntry + "]");
    {
        const testenv::FileSizeLimit fullDisk(static_cast<rlim_t>(fileBytes().size()));
        ASSERT_TRUE(dictionary.add("grafana", "Grafana", false));
    }
    // The file holds only "kubernetes" here, so taking it would lose "grafana".
    dictionary.reload();
    EXPECT_EQ(spokenOf(dictionary.entries()), QStringList({"kubernetes", "grafana"}));
}

// Watching: an edit made by another program shows up by itself, once written.
TEST_F(WordDictionaryTest, WatchedFileEditedElsewhereIsReloaded) {
    WordDictionary dictionary(path);
    dictionary.watchFile();
    QSignalSpy changed(&dictionary, &WordDictionary::changed);
    // Replaced by a rename, as editors and Vesk itself save.
    QFile replacement(dir.filePath("edited.json"));
    ASSERT_TRUE(replacement.open(QIODevice::WriteOnly));
    replacement.write("[" + validEntry + "]");
    replacement.close();
    // QFile::rename() does not replace an existing file, so the old one has to go first.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(replacement.fileName(), path));
    // wait() runs the event loop, without which no notice of the file would arrive; it returns as
    // soon as the signal comes, and 5000 ms is only the limit.
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(spokenOf(dictionary.entries()), QStringList({"kubernetes"}));
    // And again: the new file is watched too.
    ASSERT_TRUE(dictionary.add("vesk", "Vesk", false));
    changed.clear();
    // Written in place this time, not renamed. Opening empties the file first, and a reload at
    // that moment would change nothing, so the signal comes only with the complete "[]".
    write("[]");
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_TRUE(dictionary.entries().isEmpty());
}

} // namespace
