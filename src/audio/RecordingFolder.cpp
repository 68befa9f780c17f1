/*
 * Tries the runtime folder and then the temporary one for a place only the current user can enter,
 * each time creating the folder first and then checking what really stands at that path.
 */
#include "audio/RecordingFolder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace vesk::RecordingFolder {

namespace {

// Makes `path` a private folder of ours, or reports that it cannot be one.
bool makePrivate(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    ::mkdir(native.constData(), 0700); // an existing folder is checked below
    struct stat info {};
    // lstat() looks at the link itself, so a symbolic link fails S_ISDIR even when it points to a
    // folder of ours.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid())
        return false;
    // An existing folder with mode 0755, say, is tightened to 0700.
    if ((info.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

bool isOwnFolder(const QString& path) {
    struct stat info {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0 &&
           S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

} // namespace

QString ensure() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isOwnFolder(runtime) && makePrivate(runtime + QStringLiteral("/vesk")))
        return runtime + QStringLiteral("/vesk");
    const QString fallback =
        QDir::tempPath() + QStringLiteral("/vesk-") + QString::number(::geteuid());
    if (makePrivate(fallback))
        return fallback;
    return {};
}

} // namespace vesk::RecordingFolder
