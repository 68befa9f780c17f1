#include "state/QSettingsStore.h"
#include "fakes/MemorySettingsStore.h"
#include "state/Prefs.h"

#include "support/FileSizeLimit.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QVariantMap>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

const QDateTime kLongAgo(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);

// Settings of every kind the preferences store, as QSettings writes them, in a file no
// QSettings of this process has opened (so reading it really parses the text).
void writeSettingsFile(const QString& path, const QVariantMap& values) {
    const QString scratch = path + ".scratch";
    {
        QSettings settings(scratch, QSettings::IniFormat);
        for (auto it = values.begin(); it != values.end(); ++it)
            settings.setValue(it.key(), it.value());
    }
    QFile::remove(path);
    ASSERT_TRUE(QFile::rename(scratch, path));
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void backdate(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(kLongAgo, QFileDevice::FileModificationTime));
}

QString modified(const QString& path) {
    return QFileInfo(path)
        .fileTime(QFileDevice::FileModificationTime)
        .toUTC()
        .toString(Qt::ISODateWithMs);
}

const QVariantMap kStored{
    {"soundsEnabled", false},
    {"hotKey", QString("rightCommand")},
    {"vesk.pairA", QString("fr")},
    {"count", 3},
    {"ratio", 0.25},
    {"words", QStringList{"Vesk", "Bogotá"}},
    {"barOrigin", QVariantMap{{"x", 12.5}, {"y", 40.0}}},
};

} // namespace

TEST(QSettingsStore, TheIniOfEarlierBuildsIsImportedOnceWithoutLosingASetting) {
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Vesk";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString conf = folder + "/Vesk.conf";
    const QString ini = folder + "/Vesk.ini";
    // Settings in both files: the .conf is newer and wins. An earlier import is kept as well.
    writeSettingsFile(ini, kStored);
    writeSettingsFile(conf, {{"vesk.pairA", QString("de")}});
    QFile earlier(ini + ".imported");
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("[General]\nhotKey=leftControl\n");
    earlier.close();

    {
        QSettingsStore store;
        EXPECT_EQ(store.value("vesk.pairA"), "de");
        EXPECT_EQ(store.value("hotKey"), "rightCommand");
        EXPECT_EQ(store.value("soundsEnabled").toBool(), false);
        EXPECT_EQ(store.value("words"), kStored["words"]);
        EXPECT_EQ(store.value("barOrigin"), kStored["barOrigin"]);
    }
    EXPECT_FALSE(QFileInfo::exists(ini));
    EXPECT_EQ(contents(ini + ".imported"), "[General]\nhotKey=leftControl\n");
    EXPECT_TRUE(QFileInfo::exists(ini + ".imported-2"));

    // The settings now live in the documented file itself, and the next start imports nothing.
    const QSettings onDisk(conf, QSettings::IniFormat);
    EXPECT_EQ(onDisk.value("hotKey"), "rightCommand");
    EXPECT_EQ(onDisk.value("vesk.pairA"), "de");
    backdate(conf);
    const QByteArray before = contents(conf);
    { QSettingsStore nextStart; }
    EXPECT_EQ(modified(conf), kLongAgo.toString(Qt::ISODateWithMs));
    EXPECT_EQ(contents(conf), before);
    EXPECT_EQ(QDir(folder).entryList({"Vesk.ini*"}, QDir::Files),
              QStringList({"Vesk.ini.imported", "Vesk.ini.imported-2"}));
}

TEST(QSettingsStore, ReadingTheSettingsLeavesTheFileAsItWas) {
    const QString path = testenv::root() + "/untouched.conf";
    writeSettingsFile(path, kStored);
    backdate(path);
    const QByteArray before = contents(path);
    {
        QSettingsStore store(path);
        // What `vesk --clean` does: load the preferences (which repairs what it must) and read.
        Prefs prefs(store, kRecommendedModel);
        EXPECT_EQ(prefs.hotKey(), HotKeyChoice::rightCommand);
        EXPECT_FALSE(prefs.soundsEnabled());
        // Writing what is stored, or removing what is not, is no change either.
        prefs.setSoundsEnabled(false);
        for (auto it = kStored.begin(); it != kStored.end(); ++it)
            store.setValue(it.key(), it.value());
        store.remove("neverStored");
    }
    EXPECT_EQ(modified(path), kLongAgo.toString(Qt::ISODateWithMs));
    EXPECT_EQ(contents(path), before);

    // A real change is still written at once, and so is a removal.
    {
        QSettingsStore store(path);
        store.setValue("count", 4);
        store.setValue("soundsEnabled", true);
        store.remove("ratio");
    }
    const QSettings onDisk(path, QSettings::IniFormat);
    EXPECT_EQ(onDisk.value("count"), "4");
    EXPECT_EQ(onDisk.value("soundsEnabled"), "true");
    EXPECT_FALSE(onDisk.contains("ratio"));
    EXPECT_NE(modified(path), kLongAgo.toString(Qt::ISODateWithMs));
}

TEST(QSettingsStore, AWriteTheDiskCutsShortLeavesTheFileWholeAndTheChangeIsWrittenLater) {
    const QString path = testenv::root() + "/full-disk.conf";
    QVariantMap stored = kStored;
    stored.insert("note", QString(600, 'n'));
    writeSettingsFile(path, stored);
    const QByteArray before = contents(path);
    {
        QSettingsStore store(path);
        {
            // Room for a small file (QSettings' lock file), not for the settings.
            const testenv::FileSizeLimit fullDisk(static_cast<rlim_t>(before.size() / 3));
            store.setValue("hotKey", QString("leftOption"));
            store.remove("ratio");
        }
        EXPECT_EQ(contents(path), before);
        EXPECT_FALSE(store.problem().isEmpty());
        EXPECT_EQ(store.value("hotKey"), "leftOption");
        EXPECT_FALSE(store.value("ratio").isValid());
    }
    // With room again, the store wrote what it held as it went.
    const QSettings onDisk(path, QSettings::IniFormat);
    EXPECT_EQ(onDisk.value("hotKey"), "leftOption");
    EXPECT_FALSE(onDisk.contains("ratio"));
    EXPECT_EQ(onDisk.value("note"), stored["note"]);
    EXPECT_EQ(onDisk.value("barOrigin"), kStored["barOrigin"]);
    EXPECT_EQ(QDir(testenv::root()).entryList({".full-disk.conf*"}, QDir::Files | QDir::Hidden),
              QStringList());
}

TEST(QSettingsStore, AWriteKeepsWhatAnotherProgramChangedInTheFileMeanwhile) {
    const QString path = testenv::root() + "/shared.conf";
    writeSettingsFile(path, {{"hotKey", QString("rightCommand")}, {"count", 3}});
    QSettingsStore store(path);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("editedByHand=yes\n");
    }
    store.setValue("count", 4);
    EXPECT_EQ(store.value("editedByHand"), "yes");
    EXPECT_EQ(contents(path).count("editedByHand=yes"), 1);
    EXPECT_TRUE(contents(path).contains("count=4"));
    EXPECT_TRUE(contents(path).contains("hotKey=rightCommand"));
}
