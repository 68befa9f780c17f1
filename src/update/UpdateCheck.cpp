/*
 * Answers whether a release newer than the running one exists, and turns a chosen release into a
 * package on disk. checkForUpdate parses nothing until the signature over the exact fetched text
 * has verified, and the release it then offers carries the size and SHA-256 that downloadRelease
 * holds the package to. Failures come back as Error values with a kind and a message. The calls
 * share no state.
 */
#include "update/UpdateCheck.h"

#include "download/SecureUrl.h"

#include <system_error>

namespace vesk::update {

namespace {

using download::Error;

// A feed lists a few dozen releases; a signature is four short lines.
constexpr std::size_t kFeedLimit = 1 << 20;
constexpr std::size_t kSignatureLimit = 4096;

// A cancelled transfer keeps its own error, so a stop is not reported as an unreachable feed;
// other failures keep their kind and gain a prefix.
Error unreachable(const Error& error) {
    if (error.kind == Error::Kind::Cancelled)
        return error;
    return {error.kind, "cannot reach the update feed: " + error.message};
}

} // namespace

download::Result<CheckResult> checkForUpdate(const UpdateSource& source,
                                             const QVersionNumber& running, const QDate& newestSeen,
                                             const download::CancelCheck& cancelled) {
    if (std::string why = download::checkUrl(source.feedUrl); !why.empty())
        return Error{Error::Kind::BadArgument, "update feed address: " + why};
    // One client serves both fetches, so the same cancel check and certificate authorities hold
    // for the feed and its signature.
    download::HttpClient client(cancelled, source.certificateAuthorities);
    auto feedText = download::fetchDocument(client, source.feedUrl, kFeedLimit);
    if (!feedText)
        return unreachable(feedText.error());
    auto signature = download::fetchDocument(client, source.feedUrl + ".minisig", kSignatureLimit);
    if (!signature)
        return unreachable(signature.error());
    if (auto verified = verifySignature(source.key, feedText.value(), signature.value()); !verified)
        return Error{Error::Kind::Corrupt, "bad signature: the update feed is refused (" +
                                               verified.error().message + ")"};

    auto feed = ReleaseFeed::parse(QByteArray::fromStdString(feedText.value()));
    if (!feed)
        return feed.error();
    // Equal dates pass, so an unchanged feed can be fetched again; if either date is invalid the
    // comparison is skipped.
    if (newestSeen.isValid() && feed->date().isValid() && feed->date() < newestSeen)
        return Error{Error::Kind::Corrupt,
                     "the update feed is older than one already seen (" +
                         feed->date().toString(Qt::ISODate).toStdString() + " before " +
                         newestSeen.toString(Qt::ISODate).toStdString() + "): refused"};
    // `feed` is moved from here, so the offer has to be looked up in `result.feed`.
    CheckResult result{std::move(feed.value()), std::nullopt};
    result.offer = result.feed.newestAfter(running);
    return result;
}

std::filesystem::path packagePath(const std::filesystem::path& folder,
                                  const QVersionNumber& version) {
    // Version 1.4.0 gives vesk_1.4.0.deb. Updater rebuilds this path from the recorded version, so
    // a changed pattern would no longer find packages staged earlier.
    return folder / ("vesk_" + version.toString().toStdString() + ".deb");
}

download::Result<std::filesystem::path> downloadRelease(const Release& release,
                                                        const std::filesystem::path& folder,
                                                        const download::TransferOptions& options) {
    std::error_code failed;
    // A folder that exists already is no error.
    std::filesystem::create_directories(folder, failed);
    if (failed)
        return Error{Error::Kind::CannotOpen,
                     "cannot create " + folder.string() + ": " + failed.message()};
    const std::filesystem::path destination = packagePath(folder, release.version);
    const download::RemoteFile remote{release.deb.url.toStdString(), release.deb.size,
                                      release.deb.sha256.toStdString()};
    auto done = download::downloadVerified(remote, destination, options,
                                           "Vesk " + release.versionText().toStdString());
    if (!done)
        return done.error();
    return destination;
}

} // namespace vesk::update
