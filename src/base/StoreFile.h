#pragma once

#include <QJsonValue>
#include <QLoggingCategory>
#include <QString>

// Stored files that could not be written: "vesk.files" warnings.
Q_DECLARE_LOGGING_CATEGORY(lcFiles)

namespace vesk {

// The JSON file a store keeps its data in. Saves go through AppFiles::save, so a failed one
// (a full disk, a folder that is not writable) leaves the earlier file whole; the failure is
// logged, because the store carries on with its data in memory and nobody would know otherwise.
class StoreFile {
  public:
    // `what` names the data in the log, e.g. "the history".
    StoreFile(QString path, QString what);

    const QString& path() const { return path_; }
    // Writes `value`; false when it could not.
    bool save(const QJsonValue& value);
    // Why the last save failed; empty when it succeeded or none was tried.
    const QString& problem() const { return problem_; }

  private:
    QString path_;
    QString what_;
    QString problem_;
};

} // namespace vesk
