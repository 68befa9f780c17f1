/*
 * The tests drive a history store against a real JSON file in a temporary folder and compare three
 * views of it: the items in memory, the bytes on disk, and what a second store reads from the same
 * path. Appending, removing and clearing save at once, while loading writes nothing. The fixture
 * owns the folder, the path and the time, so opening another store on the same path stands for a
 * restart of the program. The later tests cover a file that cannot be decoded and a save that
 * fails for lack of room.
 */
#include "history/HistoryStore.h"

#include "base/AppFiles.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

class HistoryStoreTest : public testing::Test {
  protected:
    QTemporaryDir dir;
    QString path = dir.filePath("history.json");
    // The 250 ms make the stored date a fraction of a second, so a store that rounded to whole
    // seconds would fail the date comparisons.
    QDateTime now = QDateTime(QDate(2026, 12, 16), QTime(7, 30, 0, 250), Qt::UTC);

    HistoryStore open() {
        // The clock lambda reads the fixture's member when it is called, so a test can change now
        // after the store exists and later entries get the new time.
        return HistoryStore(path, [this] { return now; });
    }
    // WriteOnly empties the file first, and the QFile closes on return, so a store opened
    // afterwards sees exactly these bytes. The ASSERT inside leaves just this helper; the calling
    // test goes on.
    void write(const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray fileBytes() const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Bytes that are not a JSON array come out as an empty array, as does a missing file, so a
    // size check is needed to show that something was saved.
    QJsonArray onDisk() const { return QJsonDocument::fromJson(fileBytes()).array(); }
    QStringList asideFiles() const {
        return QDir(dir.path()).entryList({"history.json.corrupt-*"}, QDir::Files);
    }
};

TEST_F(HistoryStoreTest, AppendTrimsAndRecordsModeAndTarget) {
    HistoryStore store = open();
    EXPECT_FALSE(store.last());
    store.append("  hello \n", vesk::OutputMode::transcribe(), std::nullopt);
    store.append("hola", vesk::OutputMode::write("es"), QString("es"));

    ASSERT_EQ(store.items().size(), 2);
    // Newest first: the second append is at index 0, and last() means the most recent entry, not
    // the end of the list.
    EXPECT_EQ(store.last(), store.items()[0]);
    EXPECT_EQ(store.items()[0].text, "hola");
    EXPECT_EQ(store.items()[0].mode, "write");
    EXPECT_EQ(store.items()[0].targetLanguage, "es");
    EXPECT_EQ(store.items()[1].text, "hello");
    EXPECT_EQ(store.items()[1].dateTime(), now);
    EXPECT_NE(store.items()[0].id, store.items()[1].id);

    const QJsonObject newest = onDisk()[0].toObject();
    const QJsonObject oldest = onDisk()[1].toObject();
    EXPECT_EQ(newest["targetLanguage"], "es");
    EXPECT_EQ(oldest["mode"], "transcribe");
    // An absent target is left out of the object instead of being written as null; the reader has
    // to accept both forms, as the test of older files shows.
    EXPECT_FALSE(oldest.contains("targetLanguage"));
    EXPECT_DOUBLE_EQ(oldest["date"].toDouble(), AppFiles::secondsSinceReferenceDate(now));
    EXPECT_EQ(oldest["id"].toString(), oldest["id"].toString().toUpper());
}

TEST_F(HistoryStoreTest, BlankTextTouchesNeitherListNorFile) {
    HistoryStore store = open();
    store.append(" \n\t ", vesk::OutputMode::transcribe(), std::nullopt);
    EXPECT_TRUE(store.items().isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(HistoryStoreTest, KeepsTheNewest200) {
    HistoryStore store = open();
    // One more than the limit: entry 1 drops off the end, which leaves 201 at the front and 2 at
    // the back.
    for (int i = 1; i <= 201; ++i)
        store.append(QString::number(i), vesk::OutputMode::transcribe(), std::nullopt);
    ASSERT_EQ(store.items().size(), 200);
    EXPECT_EQ(store.items().first().text, "201");
    EXPECT_EQ(store.items().last().text, "2");
    EXPECT_EQ(onDisk().size(), 200);
}

TEST_F(HistoryStoreTest, ReloadGivesTheSameItemsAndAcceptsOlderFiles) {
    {
        HistoryStore store = open();
        now = now.addMSecs(1); // a date that is not a round number of seconds
        store.append("first", vesk::OutputMode::write("en"), QString("en"));
        store.append("second", vesk::OutputMode::transcribe(), std::nullopt);
        const QList<HistoryItem> written = store.items();
        // Items are compared whole, so the date must survive the trip through JSON text as the
        // same double, and the ids must be read back and not made anew.
        EXPECT_EQ(open().items(), written);
    }
    // The first entry has no mode or target at all; the second has them as null, a lower-case id,
    // a whole-number date and an unknown key. None of these may make the file count as broken.
    write(R"([{"id":"0A1B2C3D-0000-4000-8000-000000000001","date":1.5,"text":"old"},
              {"id":"0a1b2c3d-0000-4000-8000-000000000002","date":2,"text":"older",
               "mode":null,"targetLanguage":null,"extra":[1]}])");
    HistoryStore store = open();
    ASSERT_EQ(store.items().size(), 2);
    EXPECT_EQ(store.items()[0].text, "old");
    EXPECT_FALSE(store.items()[0].mode);
    EXPECT_DOUBLE_EQ(store.items()[0].date, 1.5);
    EXPECT_FALSE(store.items()[1].mode);
    EXPECT_FALSE(store.items()[1].targetLanguage);
}

TEST_F(HistoryStoreTest, RemoveAndClearSave) {
    HistoryStore store = open();
    store.append("a", vesk::OutputMode::transcribe(), std::nullopt);
    store.append("b", vesk::OutputMode::transcribe(), std::nullopt);
    // Index 1 is "a", the older of the two, since new entries go to the front.
    store.remove(store.items()[1]);
    EXPECT_EQ(store.items().size(), 1);
    EXPECT_EQ(open().items(), store.items());

    store.clear();
    EXPECT_TRUE(store.items().isEmpty());
    EXPECT_EQ(QJsonDocument::fromJson(fileBytes()).array(), QJsonArray());
    EXPECT_TRUE(open().items().isEmpty());
}

TEST_F(HistoryStoreTest, UndecodableFileIsKeptAsideBeforeTheFirstSave) {
    // The rows spoil one thing at a time: the syntax, the outer array, a required key, the type of
    // a value or the form of the id. A single bad entry makes the whole file undecodable.
    const QList<QByteArray> broken = {
        "not json",
        R"({"id":"0A1B2C3D-0000-4000-8000-000000000001","date":1,"text":"x"})",
        R"([{"date":1,"text":"no id"}])",
        R"([{"id":"0A1B2C3D-0000-4000-8000-000000000001","text":"no date"}])",
        R"([{"id":"0A1B2C3D-0000-4000-8000-000000000001","date":"1","text":"date as text"}])",
        R"([{"id":"0A1B2C3D-0000-4000-8000-000000000001","date":1,"text":7}])",
        R"([{"id":"0A1B2C3D-0000-4000-8000-000000000001","date":1,"text":"x","mode":3}])",
        R"([{"id":"not-a-uuid","date":1,"text":"x"}])",
    };
    for (const QByteArray& bytes : broken) {
        SCOPED_TRACE(bytes.toStdString());
        // Copies set aside in the previous round go first, so that the count of one below belongs
        // to this row.
        for (const QString& old : asideFiles())
            QFile::remove(dir.filePath(old));
        write(bytes);
        HistoryStore store = open();
        EXPECT_TRUE(store.items().isEmpty());
        EXPECT_EQ(fileBytes(), bytes); // nothing is written at load
        EXPECT_TRUE(asideFiles().isEmpty());

        // The first save is the moment of danger, because it replaces the old bytes; they have to
        // be in the aside file by then.
        store.append("new", vesk::OutputMode::transcribe(), std::nullopt);
        EXPECT_EQ(onDisk().size(), 1);
        const QStringList aside = asideFiles();
        ASSERT_EQ(aside.size(), 1);
        QFile kept(dir.filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
    }
}

TEST_F(HistoryStoreTest, AFullDiskKeepsTheFileAndTheTranscriptUntilTheNextSave) {
    HistoryStore store = open();
    store.append("on disk", vesk::OutputMode::transcribe(), std::nullopt);
    const QByteArray before = fileBytes();
    {
        // The limit equals the size of the file with one entry, so a save with two entries cannot
        // fit. It is confined to this block so that the append further down has room again.
        const testenv::FileSizeLimit fullDisk(static_cast<rlim_t>(before.size()));
        store.append("in memory only", vesk::OutputMode::transcribe(), std::nullopt);
    }
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(store.items().size(), 2);
    EXPECT_FALSE(store.saveProblem().isEmpty());
    // Hidden is included so that a half-written temporary file with a leading dot would show up
    // too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"history.json"});

    store.append("with room again", vesk::OutputMode::transcribe(), std::nullopt);
    EXPECT_TRUE(store.saveProblem().isEmpty());
    // The entry that could not be saved goes out with the next one, because a save writes the
    // whole list: one on disk, one held in memory and one new make three.
    ASSERT_EQ(open().items().size(), 3);
    EXPECT_EQ(open().items(), store.items());
}

} // namespace
