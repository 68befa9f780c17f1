#pragma once

#include "download/Result.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVersionNumber>
#include <cstdint>
#include <optional>
#include <vector>

namespace vesk::update {

// A version as releases are numbered: dotted whole numbers, compared number by number
// (1.10.0 is newer than 1.9.2). Nothing when the text is anything else.
std::optional<QVersionNumber> parseVersion(const QString& text);

struct DebPackage {
    QString url;
    std::uint64_t size = 0;
    QString sha256; // lower-case hex
};

struct Release {
    QVersionNumber version;
    QDate date;
    QString notes;
    DebPackage deb;

    QString versionText() const { return version.toString(); }
};

// What a signed feed lists, newest release first. Fields the feed has beyond these are
// ignored, so it can grow.
struct ReleaseFeed {
    std::vector<Release> releases;

    // The date of the newest release: the feed's own age, which a replayed older feed betrays.
    QDate date() const;
    // The newest release newer than `running`, if any.
    std::optional<Release> newestAfter(const QVersionNumber& running) const;

    // The feed's JSON text: {"releases": [{"version", "date", "notes", "deb": {"url", "size",
    // "sha256"}}]}. A feed with any release that lacks one of these, or has one that is not
    // what it must be, is refused whole.
    static download::Result<ReleaseFeed> parse(const QByteArray& json);
};

} // namespace vesk::update
