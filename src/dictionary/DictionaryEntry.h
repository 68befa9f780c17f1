#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace vesk {

// One correction of the user's dictionary: what the recogniser hears and what is written
// instead. A snippet expands a short trigger into a longer text of several lines.
struct DictionaryEntry {
    static constexpr qsizetype maxSpoken = 60;
    static constexpr qsizetype maxWritten = 80;
    static constexpr qsizetype maxSnippet = 4000;

    QUuid id;
    QString spoken;
    QString written;
    bool starred = false;
    bool isSnippet = false;

    // Makes an entry the way the user interface does: the texts are cut to their limits, counted
    // in user-perceived characters. Entries read from the file are taken as stored instead.
    static DictionaryEntry make(const QString& spoken, const QString& written, bool starred,
                                bool isSnippet, const QUuid& id = QUuid::createUuid());

    // Starred entries first, then by spoken form in the user's language, ignoring case. Stable.
    static QList<DictionaryEntry> sorted(QList<DictionaryEntry> entries);

    QJsonObject toJson() const;
    // Nothing when a key is missing or holds a value of the wrong type.
    static std::optional<DictionaryEntry> fromJson(const QJsonValue& value);

    friend bool operator==(const DictionaryEntry&, const DictionaryEntry&) = default;
};

size_t qHash(const DictionaryEntry& entry, size_t seed = 0);

} // namespace vesk
