#pragma once

#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

// How the stores write identities: the standard 8-4-4-4-12 hexadecimal form in upper case,
// without braces. Reading accepts either letter case and nothing else.
namespace vesk::StoredUuid {

QString toString(const QUuid& id);
std::optional<QUuid> fromJson(const QJsonValue& value);

} // namespace vesk::StoredUuid
