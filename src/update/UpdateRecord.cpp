/*
 * Keeps update state as plain values in the settings store, which it holds by reference and must
 * not outlive. Nothing is cached: a getter parses the stored text anew, and text that does not
 * parse counts as absent or gives the default.
 */
#include "update/UpdateRecord.h"

#include "state/SettingsStore.h"
#include "update/ReleaseFeed.h"

#include <QRegularExpression>
#include <QStringList>

namespace vesk::update {

namespace {

// These names are the link to values saved by earlier runs; renaming one makes its saved value
// fall back to the default.
const QString kAutomaticChecks = QStringLiteral("checkUpdatesAutomatically");
const QString kAutomaticDownloads = QStringLiteral("installUpdatesInBackground");
const QString kLastCheck = QStringLiteral("lastUpdateCheck");
const QString kNewestFeed = QStringLiteral("newestUpdateFeed");
const QString kStaged = QStringLiteral("stagedUpdate");

// A stored switch; anything but a clear true or false keeps the default.
bool flag(const QVariant& value, bool fallback) {
    // Going through text accepts a real bool as well as a string: " TRUE " and "1" count as on,
    // while "yes" or a missing value gives the fallback.
    const QString text = value.toString().trimmed().toLower();
    if (text == "true" || text == "1")
        return true;
    if (text == "false" || text == "0")
        return false;
    return fallback;
}

} // namespace

bool UpdateRecord::automaticChecks() const {
    return flag(store_.value(kAutomaticChecks), true);
}

void UpdateRecord::setAutomaticChecks(bool on) {
    store_.setValue(kAutomaticChecks, on);
}

bool UpdateRecord::automaticDownloads() const {
    return flag(store_.value(kAutomaticDownloads), false);
}

void UpdateRecord::setAutomaticDownloads(bool on) {
    store_.setValue(kAutomaticDownloads, on);
}

std::optional<QDateTime> UpdateRecord::lastCheck() const {
    const QDateTime when = QDateTime::fromString(store_.value(kLastCheck).toString(), Qt::ISODate);
    if (!when.isValid())
        return std::nullopt;
    return when;
}

void UpdateRecord::setLastCheck(const QDateTime& when) {
    // Stored in UTC, so the text reads back as the same instant after a change of time zone;
    // fractions of a second are dropped.
    store_.setValue(kLastCheck, when.toUTC().toString(Qt::ISODate));
}

QDate UpdateRecord::newestFeed() const {
    // Missing or malformed text gives an invalid date, which checkForUpdate takes as no feed seen
    // yet.
    return QDate::fromString(store_.value(kNewestFeed).toString(), Qt::ISODate);
}

void UpdateRecord::noteFeed(const QDate& date) {
    if (!date.isValid())
        return;
    const QDate stored = newestFeed();
    if (!stored.isValid() || date > stored)
        store_.setValue(kNewestFeed, date.toString(Qt::ISODate));
}

std::optional<UpdateRecord::Staged> UpdateRecord::staged() const {
    // "VERSION SIZE SHA256"
    const QStringList parts = store_.value(kStaged).toString().split(' ', Qt::SkipEmptyParts);
    // The record counts as a whole: a missing or extra field, or one that does not parse, voids
    // it.
    if (parts.size() != 3)
        return std::nullopt;
    const auto version = parseVersion(parts[0]);
    bool sized = false;
    const std::uint64_t size = parts[1].toULongLong(&sized);
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (!version || !sized || !hex.match(parts[2]).hasMatch())
        return std::nullopt;
    return Staged{*version, size, parts[2]};
}

void UpdateRecord::setStaged(const std::optional<Staged>& staged) {
    if (!staged) {
        store_.remove(kStaged);
        return;
    }
    // staged() splits this text at spaces, so the order of the fields and the single separators
    // must match it.
    store_.setValue(kStaged, QStringLiteral("%1 %2 %3")
                                 .arg(staged->version.toString())
                                 .arg(staged->size)
                                 .arg(staged->sha256));
}

} // namespace vesk::update
