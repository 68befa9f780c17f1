/*
 * Saves a store's JSON and keeps the last error in `problem_`, which also tells the next
 * successful save that it ends a run of failures.
 */
#include "base/StoreFile.h"

#include "base/AppFiles.h"

Q_LOGGING_CATEGORY(lcFiles, "vesk.files")

namespace vesk {

StoreFile::StoreFile(QString path, QString what) : path_(std::move(path)), what_(std::move(what)) {
}

bool StoreFile::save(const QJsonValue& value) {
    QString problem;
    if (AppFiles::save(value, path_, &problem)) {
        // `problem_` still holds the previous attempt's error here, so it is read before being
        // cleared; a success after a success logs nothing.
        if (!problem_.isEmpty())
            qCInfo(lcFiles).noquote() << QStringLiteral("Saved %1 again (%2).").arg(what_, path_);
        problem_.clear();
        return true;
    }
    // Never left empty after a failure, since empty means success to callers and to the check
    // above.
    problem_ = problem.isEmpty() ? QStringLiteral("unknown error") : problem;
    qCWarning(lcFiles).noquote()
        << QStringLiteral("Could not save %1 (%2): %3. The earlier file is unchanged; the "
                          "changes are kept in memory and saved with the next one.")
               .arg(what_, path_, problem_);
    return false;
}

} // namespace vesk
