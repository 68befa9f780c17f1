/*
 * Reads a release feed from JSON into checked values and picks the release to offer from them.
 * Parsing goes from the document to its list and then release by release, and the first fault ends
 * it with an error that names the release. Both queries walk the whole list and compare, so their
 * results don't depend on the order of the releases.
 */
#include "update/ReleaseFeed.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>

namespace vesk::update {

namespace {

using download::Error;

Error malformed(const QString& why) {
    return {Error::Kind::Corrupt, ("malformed feed: " + why).toStdString()};
}

download::Result<Release> parseRelease(const QJsonValue& value, qsizetype index) {
    // Counted from 1 for the reader of the message: the first entry, index 0, is "release 1".
    const QString where = QStringLiteral("release %1").arg(index + 1);
    if (!value.isObject())
        return malformed(where + " is not an object");
    const QJsonObject object = value.toObject();
    Release release;
    // A missing or non-text value reads as an empty string, which parseVersion() refuses, so one
    // test covers all three cases.
    const auto version = parseVersion(object.value("version").toString());
    if (!version)
        return malformed(where + " has no valid \"version\"");
    release.version = *version;
    release.date = QDate::fromString(object.value("date").toString(), Qt::ISODate);
    if (!release.date.isValid())
        return malformed(where + " has no valid \"date\" (YYYY-MM-DD)");
    if (!object.value("notes").isString())
        return malformed(where + " has no \"notes\"");
    release.notes = object.value("notes").toString();

    // Without a "deb" object this is an empty one, and the address test below refuses it.
    const QJsonObject deb = object.value("deb").toObject();
    release.deb.url = deb.value("url").toString();
    if (release.deb.url.isEmpty())
        return malformed(where + " has no package address (\"deb\": {\"url\"})");
    // A missing size or one that isn't a number becomes -1 and fails the range test. The range is
    // tested before the cast, which is undefined for values that don't fit; a size of 10.5 is cut
    // to 10 and refused as unequal.
    const double size = deb.value("size").toDouble(-1);
    // Whole bytes, below 2^53 where a JSON number is still exact.
    if (!(size > 0 && size < 9007199254740992.0 &&
          size == static_cast<double>(static_cast<std::uint64_t>(size))))
        return malformed(where + " has no valid package size");
    release.deb.size = static_cast<std::uint64_t>(size);
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    const QString sha256 = deb.value("sha256").toString();
    if (!hex.match(sha256).hasMatch())
        return malformed(where + " has no valid package SHA-256");
    // Either case is accepted in the feed, but one form is stored, so later comparisons can be
    // plain ones.
    release.deb.sha256 = sha256.toLower();
    return release;
}

} // namespace

std::optional<QVersionNumber> parseVersion(const QString& text) {
    // One to four numbers of at most nine digits, so each fits an int: 999999999 is below
    // 2147483647. "1.10.0" passes, while "1.10-beta" and "1." do not.
    static const QRegularExpression dotted(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,3}$"));
    if (!dotted.match(text).hasMatch())
        return std::nullopt;
    return QVersionNumber::fromString(text);
}

QDate ReleaseFeed::date() const {
    // Starts out invalid, so the first release always replaces it; an empty list returns the
    // invalid date.
    QDate newest;
    for (const Release& release : releases)
        if (!newest.isValid() || release.date > newest)
            newest = release.date;
    return newest;
}

std::optional<Release> ReleaseFeed::newestAfter(const QVersionNumber& running) const {
    std::optional<Release> best;
    // Strictly newer, so the running version is never offered. With 1.9.2 running and 1.9.3,
    // 1.10.0 and 1.9.0 listed, 1.10.0 is the result.
    for (const Release& release : releases)
        if (release.version > running && (!best || release.version > best->version))
            best = release;
    return best;
}

download::Result<ReleaseFeed> ReleaseFeed::parse(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return malformed(
            QStringLiteral("not JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset));
    // Harmless when the document is an array: object() is then empty and the value undefined,
    // which the test below refuses.
    const QJsonValue list = document.object().value("releases");
    if (!document.isObject() || !list.isArray())
        return malformed(QStringLiteral("no \"releases\" list"));
    ReleaseFeed feed;
    const QJsonArray array = list.toArray();
    // An empty list is accepted and gives a feed with no releases, for which date() is invalid and
    // newestAfter() finds nothing.
    for (qsizetype i = 0; i < array.size(); ++i) {
        auto release = parseRelease(array.at(i), i);
        if (!release)
            return release.error();
        feed.releases.push_back(std::move(release.value()));
    }
    return feed;
}

} // namespace vesk::update
