/*
 * Checks the helpers for the app's files: the support folder, saving JSON, dates stored as
 * seconds, and moving a broken file out of the way. The tests work on one real folder, Vesk under
 * the data home, so a test that needs it absent removes it first, and a test that puts something
 * else in its place has to clear that away again.
 */
#include "base/AppFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vesk;

namespace {
// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
QString dataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}
} // namespace

TEST(AppFiles, SupportDirectoryIsCreatedUnderTheDataHome) {
    QDir(dataHome() + "/Vesk").removeRecursively();
    const QString dir = AppFiles::supportDirectory();
    EXPECT_EQ(dir, dataHome() + "/Vesk");
    EXPECT_TRUE(QFileInfo(dir).isDir());
}

TEST(AppFiles, SavesSortedIndentedJsonAndIdenticalBytesTwice) {
    const QString path = AppFiles::supportDirectory() + "/sample.json";
    QJsonArray value{QJsonObject{{"zeta", 1}, {"alpha", "ñ"}}};
    ASSERT_TRUE(AppFiles::save(value, path));
    const QByteArray first = readAll(path);
    EXPECT_LT(first.indexOf("alpha"), first.indexOf("zeta"));
    EXPECT_TRUE(first.contains("\n    "));
    ASSERT_TRUE(AppFiles::save(value, path));
    EXPECT_EQ(readAll(path), first);

    ASSERT_TRUE(AppFiles::save(QJsonArray{}, path));
    EXPECT_EQ(readAll(path).trimmed(), "[\n]");
}

TEST(AppFiles, PlainFileInPlaceOfTheFolderMakesWritesFailQuietly) {
    const QString dir = dataHome() + "/Vesk";
    QDir(dir).removeRecursively();
    {
        // The inner scope closes the file, so its text is on disk before it is read back below.
        QFile blocker(dir);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
    }
    // The path comes back even though no folder could be made. The failure shows in save returning
    // false, and the file in the way keeps its content.
    EXPECT_EQ(AppFiles::supportDirectory(), dir);
    EXPECT_TRUE(QFileInfo(dir).isFile());
    EXPECT_FALSE(AppFiles::save(QJsonArray{}, dir + "/history.json"));
    EXPECT_EQ(readAll(dir), "not a folder");
    // Left in place, this file would keep later tests from getting their folder.
    QFile::remove(dir);
}

TEST(AppFiles, DatesCountSecondsFromTheStartOf2001) {
    const QDateTime date(QDate(2001, 1, 2), QTime(0, 0, 1, 500), Qt::UTC);
    // 2 January is one full day after the reference, 86400 s, and the time of day adds 1.5 s.
    EXPECT_DOUBLE_EQ(AppFiles::secondsSinceReferenceDate(date), 86401.5);
    EXPECT_EQ(AppFiles::dateFromReferenceSeconds(86401.5), date);
    EXPECT_DOUBLE_EQ(AppFiles::secondsSinceReferenceDate(AppFiles::dateFromReferenceSeconds(-3600)),
                     -3600);
    // A stored value a hair under a whole millisecond reads back as that millisecond.
    EXPECT_DOUBLE_EQ(
        AppFiles::secondsSinceReferenceDate(AppFiles::dateFromReferenceSeconds(1.0019999)), 1.002);
}

TEST(AppFiles, DatesOutsideAnyCalendarDoNotOverflow) {
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(AppFiles::dateFromReferenceSeconds(std::nan("")), reference);
    EXPECT_EQ(AppFiles::dateFromReferenceSeconds(std::numeric_limits<double>::infinity()),
              reference);
    // Finite, but far beyond what a 64-bit count of milliseconds can hold. Such a value must stay
    // on its own side of the reference and not wrap round, while NaN and infinity above give the
    // reference itself.
    EXPECT_GT(AppFiles::dateFromReferenceSeconds(1e300), reference);
    EXPECT_LT(AppFiles::dateFromReferenceSeconds(-1e300), reference);
}

TEST(AppFiles, MoveAsideKeepsTheUnreadableFile) {
    const QString path = AppFiles::supportDirectory() + "/broken.json";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{ not json");
    }
    const QString moved = AppFiles::moveAside(path);
    // Reading the moved file needs this path, so the test ends here if there is none.
    ASSERT_FALSE(moved.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(readAll(moved), "{ not json");
}
