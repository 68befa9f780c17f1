#pragma once

#include "download/HttpClient.h"
#include "download/Result.h"
#include "download/VerifiedDownload.h"
#include "update/FeedSignature.h"
#include "update/ReleaseFeed.h"

#include <QDate>
#include <QVersionNumber>
#include <filesystem>
#include <optional>
#include <string>

namespace vesk::update {

// Where releases are announced and who may announce them.
struct UpdateSource {
    std::string feedUrl; // the signature is at the same address + ".minisig"
    PublicKey key;
    // A PEM file of certificate authorities to trust instead of the system's; empty: the
    // system's.
    std::string certificateAuthorities;
};

struct CheckResult {
    ReleaseFeed feed;
    // The newest release newer than the running version, if there is one.
    std::optional<Release> offer;
};

// Fetches the feed and its signature and keeps the feed only when the signature verifies with
// the source's key, the feed is well formed, and it is not older than the newest feed seen
// before (`newestSeen`, a date: a replayed old feed could otherwise hide a fix). Never offers a
// release that is not newer than `running`. Runs on any thread; blocks while it fetches.
download::Result<CheckResult> checkForUpdate(const UpdateSource& source,
                                             const QVersionNumber& running, const QDate& newestSeen,
                                             const download::CancelCheck& cancelled = {});

// Downloads the release's package into `folder` (resumed, free space checked, https only) and
// returns its path once its size and SHA-256 match the signed feed; on failure no package is
// left there. The file's name comes from the version alone, never from the feed's address.
download::Result<std::filesystem::path> downloadRelease(const Release& release,
                                                        const std::filesystem::path& folder,
                                                        const download::TransferOptions& options);

// Where a release's verified package is kept in `folder`.
std::filesystem::path packagePath(const std::filesystem::path& folder,
                                  const QVersionNumber& version);

} // namespace vesk::update
