#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace vesk {

// One recorded transcript.
struct HistoryItem {
    QUuid id;
    // Seconds since 2001-01-01 00:00:00 UTC, exactly as stored, so that rewriting the file never
    // shifts a date. dateTime() gives it as a date.
    double date = 0;
    // Trimmed of white space and line breaks at both ends.
    QString text;
    // "write" or "transcribe"; absent in items from older files.
    std::optional<QString> mode;
    // The target language of a write-mode dictation.
    std::optional<QString> targetLanguage;

    QDateTime dateTime() const;

    // Absent optionals are left out.
    QJsonObject toJson() const;
    // Nothing when "id", "date" or "text" is missing or any key holds a value of the wrong type;
    // a null "mode" or "targetLanguage" counts as absent.
    static std::optional<HistoryItem> fromJson(const QJsonValue& value);

    friend bool operator==(const HistoryItem&, const HistoryItem&) = default;
};

size_t qHash(const HistoryItem& item, size_t seed = 0);

} // namespace vesk
