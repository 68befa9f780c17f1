/*
 * Carries clipboard contents from one process to another through a temporary file. handOver()
 * writes a format count followed by name and bytes pairs, then starts the program with the file's
 * path. keep() checks that path, reads the pairs in the same order, deletes the file and serves
 * the data from the event loop, so a QCoreApplication must exist before it is called.
 */
#include "linux/ClipboardKeeper.h"

#include "audio/RecordingFolder.h"
#include "linux/PasteClipboard.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>

namespace vesk::ClipboardKeeper {

namespace {

const QString kFilePrefix = QStringLiteral("clipboard-");
// How often the keeper looks whether something else was copied.
constexpr int kCheckIntervalMs = 250;
// A file larger than this is no clipboard Vesk wrote.
constexpr qint64 kMaxFileBytes = qint64(512) * 1024 * 1024;

} // namespace

bool isHandOverFile(const QString& path) {
    const QString folder = RecordingFolder::ensure();
    if (folder.isEmpty())
        return false;
    const QFileInfo file(path);
    // The file must lie directly in the folder: a symbolic link, or a file in a subfolder, is
    // refused.
    return file.isFile() && !file.isSymLink() && file.fileName().startsWith(kFilePrefix) &&
           file.absolutePath() == QFileInfo(folder).absoluteFilePath();
}

QString handOver(const QMimeData& data, const QString& program) {
    const QString folder = RecordingFolder::ensure();
    if (folder.isEmpty())
        return QStringLiteral("no private folder for the clipboard");
    QTemporaryFile file(folder + QLatin1Char('/') + kFilePrefix + QStringLiteral("XXXXXX"));
    // The file has to outlive this object, because the started program reads it later; the failure
    // paths below remove it themselves.
    file.setAutoRemove(false);
    if (!file.open())
        return QStringLiteral("cannot write %1").arg(file.fileName());
    QDataStream out(&file);
    const QStringList formats = data.formats();
    out << quint32(formats.size());
    for (const QString& format : formats)
        out << format << data.data(format);
    // Flushed before the program starts, so that it finds the whole content.
    if (out.status() != QDataStream::Ok || !file.flush()) {
        file.remove();
        return QStringLiteral("cannot write %1").arg(file.fileName());
    }
    file.close();
    if (!QProcess::startDetached(program, {QString::fromLatin1(kOption), file.fileName()})) {
        file.remove();
        return QStringLiteral("cannot start %1").arg(program);
    }
    return {};
}

// Returns 2 for a refused path, which is left untouched, and 1 when the file or the clipboard
// cannot be used; otherwise the event loop's exit code.
int keep(const QString& path, PasteClipboard& clipboard) {
    // Only a file of handOver(), which is removed once read: the option never deletes or
    // reads a file someone else names.
    if (!isHandOverFile(path))
        return 2;
    QFile file(path);
    if (file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly)) {
        file.remove();
        return 1;
    }
    QDataStream in(&file);
    quint32 count = 0;
    in >> count;
    auto data = std::make_unique<QMimeData>();
    // A count larger than the entries present ends the loop at the first failed read, and the
    // incomplete entry is not stored.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString format;
        QByteArray bytes;
        in >> format >> bytes;
        if (in.status() == QDataStream::Ok)
            data->setData(format, bytes);
    }
    const bool whole = in.status() == QDataStream::Ok;
    file.close();
    file.remove();
    if (!whole || data->formats().isEmpty() || !clipboard.problem().isEmpty())
        return 1;
    // Kept only to ask the clipboard whether it still holds this object, since release() gives up
    // ownership.
    const QMimeData* served = data.get();
    clipboard.set(data.release());
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (!clipboard.problem().isEmpty() || !clipboard.holds(served))
            QCoreApplication::quit();
    });
    check.start(kCheckIntervalMs);
    return QCoreApplication::exec();
}

} // namespace vesk::ClipboardKeeper
