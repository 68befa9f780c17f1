/*
 * Converts one history record to and from JSON and computes a hash that agrees with its equality.
 * Reading is all or nothing: fromJson hands out an item only once the three required members and
 * the two optional ones have passed their type checks. toJson writes the same keys, so a record
 * can go through the file and come back.
 */
#include "history/HistoryItem.h"

#include "base/AppFiles.h"
#include "base/StoredUuid.h"

#include <QHash>

#include <algorithm>

namespace vesk {

QDateTime HistoryItem::dateTime() const {
    // A hand-edited file may hold any number; keep the conversion within QDateTime's range
    // (some thirty million years either way).
    constexpr double limit = 1e15;
    // A stored 1e300 is cut to 1e15 for this conversion only; `date` itself keeps its value and
    // toJson writes it back unchanged.
    return AppFiles::dateFromReferenceSeconds(std::clamp(date, -limit, limit));
}

QJsonObject HistoryItem::toJson() const {
    QJsonObject object{{"id", StoredUuid::toString(id)}, {"date", date}, {"text", text}};
    if (mode)
        object.insert("mode", *mode);
    if (targetLanguage)
        object.insert("targetLanguage", *targetLanguage);
    return object;
}

namespace {
// A missing or null member is absent; any other value must be a string.
bool readOptionalString(const QJsonObject& object, const char* key, std::optional<QString>& out) {
    const QJsonValue value = object.value(QLatin1String(key));
    // Leaves `out` as it was, which is empty for the fresh item fromJson passes in.
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}
} // namespace

std::optional<HistoryItem> HistoryItem::fromJson(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    HistoryItem item;
    const auto id = StoredUuid::fromJson(object.value("id"));
    const QJsonValue date = object.value("date");
    const QJsonValue text = object.value("text");
    if (!id || !date.isDouble() || !text.isString())
        return std::nullopt;
    item.id = *id;
    item.date = date.toDouble();
    item.text = text.toString();
    if (!readOptionalString(object, "mode", item.mode) ||
        !readOptionalString(object, "targetLanguage", item.targetLanguage))
        return std::nullopt;
    return item;
}

size_t qHash(const HistoryItem& item, size_t seed) {
    // has_value() is hashed beside the text because an absent mode and an empty one compare
    // unequal but both give an empty string here.
    return qHashMulti(seed, item.id, item.date, item.text, item.mode.value_or(QString()),
                      item.mode.has_value(), item.targetLanguage.value_or(QString()),
                      item.targetLanguage.has_value());
}

} // namespace vesk
