#include "state/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStorageInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace vesk::SettingsFile {

namespace {

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A hidden name beside the settings that no QSettings of this process has seen: QSettings
// answers from its cache for a file it wrote itself, so only a new name is really read back.
QString scratchName(const QFileInfo& target, const char* role) {
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.') +
           QLatin1String(role) + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128);
}

QVariantMap allValues(const QSettings& settings) {
    QVariantMap values;
    const QStringList keys = settings.allKeys();
    for (const QString& key : keys)
        values.insert(key, settings.value(key));
    return values;
}

// The file keeps Booleans, numbers and one-element lists as text: such a value read back
// matches the one written when both read the same as text.
bool sameValue(const QVariant& written, const QVariant& read) {
    if (written.typeId() == read.typeId())
        return written == read;
    return read.typeId() == QMetaType::QString && written.canConvert<QString>() &&
           written.toString() == read.toString();
}

bool sameValues(const QVariantMap& written, const QVariantMap& read) {
    if (written.keys() != read.keys())
        return false;
    for (auto it = written.begin(); it != written.end(); ++it) {
        if (!sameValue(it.value(), read.value(it.key())))
            return false;
    }
    return true;
}

// Writes `bytes` into a new file, all of them or fails.
bool writeWhole(const QString& path, const QByteArray& bytes, QString* problem) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        *problem = file.errorString();
        return false;
    }
    // A disk that fills up takes part of a write without an error; the next part fails.
    if (file.write(bytes) != bytes.size()) {
        *problem = systemError();
        return false;
    }
    return true;
}

// Removes the scratch files on every way out.
struct Scratch {
    QString draft;
    QString check;
    ~Scratch() {
        QFile::remove(draft);
        QFile::remove(check);
    }
};

} // namespace

QVariantMap read(const QString& path) {
    return allValues(QSettings(path, QSettings::IniFormat));
}

std::optional<QVariantMap> write(const QString& path, const QVariantMap& changes,
                                 QString* problem) {
    const QFileInfo link(path);
    const QFileInfo target(link.isSymLink() ? link.symLinkTarget() : path);
    QDir().mkpath(target.absolutePath());
    const Scratch scratch{scratchName(target, "new"), scratchName(target, "check")};
    const auto fail = [&](const QString& why) -> std::optional<QVariantMap> {
        *problem = why;
        return std::nullopt;
    };

    // The file as it is now (another program may have changed it), copied whole; QSettings
    // merges the changes into the copy.
    QByteArray current;
    if (target.exists()) {
        QFile file(target.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            return fail(file.errorString());
        current = file.readAll();
    }
    if (!writeWhole(scratch.draft, current, problem))
        return std::nullopt;
    QVariantMap meant;
    {
        QSettings draft(scratch.draft, QSettings::IniFormat);
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            if (it.value().isValid())
                draft.setValue(it.key(), it.value());
            else
                draft.remove(it.key());
        }
        draft.sync();
        if (draft.status() != QSettings::NoError) {
            return fail(QStringLiteral("the new file could not be written (%1 bytes free on its "
                                       "disk)")
                            .arg(QStorageInfo(target.absolutePath()).bytesAvailable()));
        }
        meant = allValues(draft);
    }

    if (std::rename(QFile::encodeName(scratch.draft).constData(),
                    QFile::encodeName(scratch.check).constData()) != 0)
        return fail(systemError());
    {
        const QSettings written(scratch.check, QSettings::IniFormat);
        if (written.status() != QSettings::NoError || !sameValues(meant, allValues(written))) {
            return fail(QStringLiteral("the disk took only part of the new file (%1 bytes free)")
                            .arg(QStorageInfo(target.absolutePath()).bytesAvailable()));
        }
    }
    {
        QFile written(scratch.check);
        if (!written.open(QIODevice::ReadOnly) || ::fsync(written.handle()) != 0)
            return fail(systemError());
    }
    if (target.exists())
        QFile::setPermissions(scratch.check, QFile::permissions(target.absoluteFilePath()));
    if (std::rename(QFile::encodeName(scratch.check).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return fail(systemError());
    return meant;
}

} // namespace vesk::SettingsFile
