#include "base/AppFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimeZone>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace vesk::AppFiles {

namespace {
const QDateTime& referenceDate() {
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}
} // namespace

QString supportDirectory() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString path = base + QStringLiteral("/Vesk");
    if (!QFileInfo::exists(path))
        QDir().mkpath(path);
    return path;
}

bool save(const QJsonValue& value, const QString& path, QString* problem) {
    if (value.isArray())
        return saveBytes(QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented), path,
                         problem);
    if (value.isObject())
        return saveBytes(QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented), path,
                         problem);
    if (problem)
        *problem = QStringLiteral("not a JSON array or object");
    return false;
}

bool saveBytes(const QByteArray& data, const QString& path, QString* problem) {
    // Qt reports a write the disk cut short without a reason; the system's is in errno.
    errno = 0;
    const auto fail = [problem](const QString& qtReason) {
        if (problem)
            *problem = errno ? QString::fromLocal8Bit(std::strerror(errno)) : qtReason;
        return false;
    };
    // Renaming over a link would replace the link (into a folder of dotfiles, say) by a file.
    const QFileInfo info(path);
    QSaveFile file(info.isSymLink() && info.exists() ? info.canonicalFilePath() : path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(data) != data.size() || !file.flush())
        return fail(file.errorString());
    // QSaveFile renames without syncing; sync first so a crash after the rename cannot leave
    // an empty file where the user's data was. Some file systems report a full disk only here.
    if (::fsync(file.handle()) != 0)
        return fail(QString());
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

double secondsSinceReferenceDate(const QDateTime& date) {
    return referenceDate().msecsTo(date) / 1000.0;
}

QDateTime dateFromReferenceSeconds(double seconds) {
    // Stored dates come from files the user may have edited: a value that is not a number or
    // lies beyond any real date must not overflow the conversion to milliseconds.
    if (!std::isfinite(seconds))
        return referenceDate();
    constexpr double kLimit = 1e13; // about 300,000 years either way
    // Rounded, not truncated: a date read and written again must not drift by a millisecond.
    return referenceDate().addMSecs(std::llround(std::clamp(seconds, -kLimit, kLimit) * 1000.0));
}

QString moveAside(const QString& path) {
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    return QFile::rename(path, target) ? target : QString();
}

} // namespace vesk::AppFiles
