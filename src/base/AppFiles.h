#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// The app's data folder and the one way its stores write JSON.
namespace vesk::AppFiles {

// ~/.local/share/Vesk (under XDG_DATA_HOME), created when missing. A failure to create it is
// ignored: later writes into it fail and the stores keep their state in memory.
QString supportDirectory();

// Writes `value` as indented JSON with sorted keys, atomically: a temporary file in the same
// folder is written, flushed to disk and renamed over the target, so a reader never sees half a
// file and a failed write (a full disk) leaves the earlier file as it was. Returns whether the
// file was written; on failure `problem`, when given, receives the system's reason.
bool save(const QJsonValue& value, const QString& path, QString* problem = nullptr);
// Writes `data` the same way. A path that is a symbolic link writes the file it points to and
// leaves the link; an existing file keeps its permissions.
bool saveBytes(const QByteArray& data, const QString& path, QString* problem = nullptr);

// Dates are stored as seconds since 2001-01-01 00:00:00 UTC.
double secondsSinceReferenceDate(const QDateTime& date);
QDateTime dateFromReferenceSeconds(double seconds);

// Moves an unreadable file aside ("<name>.corrupt-<yyyyMMdd-HHmmss>") so that nothing the user
// made is overwritten by a fresh save. Returns the new path, or an empty string on failure.
QString moveAside(const QString& path);

// A stored JSON array of records, each read by T::fromJson (returning std::optional<T>) and
// written by T::toJson. Nothing when the data is not such an array or any record is unreadable:
// the caller then keeps the file rather than dropping the records it could not read.
template <class T> std::optional<QList<T>> decodeArray(const QByteArray& data) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<T> records;
    for (const QJsonValue& value : document.array()) {
        auto record = T::fromJson(value);
        if (!record)
            return std::nullopt;
        records.append(*record);
    }
    return records;
}

template <class T> QJsonArray encodeArray(const QList<T>& records) {
    QJsonArray array;
    for (const T& record : records)
        array.append(record.toJson());
    return array;
}

} // namespace vesk::AppFiles
