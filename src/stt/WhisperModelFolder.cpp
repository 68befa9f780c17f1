/*
 * Maps a model name to its folder under the support directory and tells from a folder's listing
 * whether a model is there. An invalid name becomes an empty path, for which hasModel answers
 * false, so callers can chain the two without a check in between.
 */
#include "stt/WhisperModelFolder.h"

#include "whisper/ModelLayout.h"

#include <QDir>

namespace vesk::WhisperModelFolder {

QString root(const QString& supportDirectory) {
    return supportDirectory + QStringLiteral("/models/") +
           QString::fromUtf8(whisper::kModelRepositoryOwner.data(),
                             static_cast<qsizetype>(whisper::kModelRepositoryOwner.size())) +
           QLatin1Char('/') +
           QString::fromUtf8(whisper::kModelRepositoryName.data(),
                             static_cast<qsizetype>(whisper::kModelRepositoryName.size()));
}

QString path(const QString& supportDirectory, const QString& name) {
    if (!whisper::isValidModelName(name.toStdString()))
        return QString();
    return root(supportDirectory) + QLatin1Char('/') + name;
}

bool hasModel(const QString& folder) {
    // QDir takes an empty path as the current directory, where an unrelated ".json" file would
    // count as a model.
    if (folder.isEmpty())
        return false;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.endsWith(QLatin1String(".json")))
            return true;
    }
    return false;
}

} // namespace vesk::WhisperModelFolder
