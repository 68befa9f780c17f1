/*
 * Builds, orders, stores and hashes dictionary entries. Texts typed by the user pass through make,
 * which cuts them to length, while entries from disk pass through fromJson, which checks types but
 * not lengths. toJson and fromJson share the same five keys, so a key renamed in one must be
 * renamed in the other or stored entries stop loading.
 */
#include "dictionary/DictionaryEntry.h"

#include "base/StoredUuid.h"
#include "base/Graphemes.h"

#include <QCollator>
#include <QHash>

#include <algorithm>

namespace vesk {

DictionaryEntry DictionaryEntry::make(const QString& spoken, const QString& written, bool starred,
                                      bool isSnippet, const QUuid& id) {
    return DictionaryEntry{id, Graphemes::prefix(spoken, maxSpoken),
                           Graphemes::prefix(written, isSnippet ? maxSnippet : maxWritten), starred,
                           isSnippet};
}

QList<DictionaryEntry> DictionaryEntry::sorted(QList<DictionaryEntry> entries) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort keeps entries whose spoken forms compare equal, such as "Ana" and "ana", in
    // stored order. The list is taken by value, so the caller's own order is untouched.
    std::stable_sort(entries.begin(), entries.end(),
                     [&collator](const DictionaryEntry& a, const DictionaryEntry& b) {
                         if (a.starred != b.starred)
                             return a.starred;
                         return collator.compare(a.spoken, b.spoken) < 0;
                     });
    return entries;
}

QJsonObject DictionaryEntry::toJson() const {
    return QJsonObject{{"id", StoredUuid::toString(id)},
                       {"spoken", spoken},
                       {"written", written},
                       {"starred", starred},
                       {"isSnippet", isSnippet}};
}

std::optional<DictionaryEntry> DictionaryEntry::fromJson(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto id = StoredUuid::fromJson(object.value("id"));
    const QJsonValue spoken = object.value("spoken");
    const QJsonValue written = object.value("written");
    const QJsonValue starred = object.value("starred");
    const QJsonValue isSnippet = object.value("isSnippet");
    if (!id || !spoken.isString() || !written.isString() || !starred.isBool() ||
        !isSnippet.isBool())
        return std::nullopt;
    return DictionaryEntry{*id, spoken.toString(), written.toString(), starred.toBool(),
                           isSnippet.toBool()};
}

// Hashes the same five fields that the defaulted operator== compares, so equal entries get equal
// hashes.
size_t qHash(const DictionaryEntry& entry, size_t seed) {
    return qHashMulti(seed, entry.id, entry.spoken, entry.written, entry.starred, entry.isSnippet);
}

} // namespace vesk
