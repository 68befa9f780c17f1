/*
 * Fetches one model's weights from the hub into the model's folder and records them in a manifest.
 * The request is checked first, then the folder is locked, and a chain of HEAD requests finds the
 * size, checksum, commit and final address before the weights are transferred. The order of the
 * file steps matters: a stale manifest is removed before the transfer and the new one is written
 * after it, so an interrupted run leaves a folder that does not count as installed. A step that
 * fails returns its error and ends the run.
 */
#include "whisper/ModelDownload.h"

#include "download/SecureUrl.h"
#include "download/VerifiedDownload.h"
#include "whisper/HubUrl.h"
#include "whisper/ModelFolderLock.h"
#include "whisper/ModelLayout.h"
#include "whisper/ModelManifest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace vesk::whisper {

namespace {

// Redirects followed after the first request, so resolve sends at most 11 HEAD requests.
constexpr int kMaxRedirects = 10;

std::string statusError(long status, const std::string& file) {
    if (status == 404)
        return "the hub has no file " + file + " (HTTP 404): check the model name";
    return "the hub answered HTTP " + std::to_string(status) + " for " + file;
}

struct HubFile {
    download::RemoteFile remote;
    std::string commit;
};

// Follows redirects with HEAD requests and keeps the first non-empty size, checksum and commit it
// meets. It stops as soon as size and checksum are both known, even on a redirect; the returned
// address is then that redirect's target, which has not been requested yet.
Result<HubFile> resolve(download::HttpClient& client, std::string url, const std::string& file) {
    std::string linkedSize, linkedEtag, commit;
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        auto response = client.head(url);
        if (!response)
            return Error{response.error().kind,
                         "cannot reach the hub: " + response.error().message};
        // The hub puts the file's size and checksum on the redirect to its storage.
        if (linkedSize.empty())
            linkedSize = response->header("x-linked-size");
        if (linkedEtag.empty())
            linkedEtag = response->header("x-linked-etag");
        // The commit may stay empty: unlike the size and the checksum, its absence does not fail
        // the download.
        if (commit.empty())
            commit = response->header("x-repo-commit");
        HubFile hub;
        download::RemoteFile& remote = hub.remote;
        if (response->isRedirect()) {
            // The target is checked against the address that led to it before it replaces url, so
            // a refused target is never requested.
            if (std::string why = download::checkRedirect(url, response->redirectUrl); !why.empty())
                return Error{Error::Kind::BadArgument, why};
            url = response->redirectUrl;
            if (linkedSize.empty() || linkedEtag.empty())
                continue;
        } else if (response->isSuccess()) {
            // The plain headers are used only on the final answer. On a redirect they would
            // describe the redirect itself, not the weights.
            if (linkedSize.empty())
                linkedSize = response->header("content-length");
            if (linkedEtag.empty())
                linkedEtag = response->header("etag");
        } else {
            return Error{Error::Kind::Other, statusError(response->status, file)};
        }
        const auto size = download::parseByteCount(linkedSize);
        if (!size)
            return Error{Error::Kind::Other, "the hub did not give the size of " + file};
        remote.size = *size;
        // An ETag that is not a SHA-256 comes back empty and ends the download here, before
        // anything is transferred.
        remote.sha256 = sha256FromEtag(linkedEtag);
        if (remote.sha256.empty())
            return Error{Error::Kind::Other, "the hub did not give a SHA-256 checksum for " + file +
                                                 ": a file that cannot be checked is "
                                                 "not installed"};
        hub.commit = commit;
        remote.url = url;
        return hub;
    }
    return Error{Error::Kind::Other, "too many redirects for " + file};
}

// Gives nullopt for a missing path and for anything but a regular file, such as a directory. stat
// follows symbolic links, so a link to a regular file gives the target's size.
std::optional<std::uint64_t> fileSize(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

} // namespace

// The length is tested after the weak prefix and the quotes are stripped: a weak quoted value of
// 68 characters loses 2 + 2 and leaves the 64 digits. A bare value without quotes is accepted too.
// Upper-case digits are lowered so that equal checksums compare equal as text.
std::string sha256FromEtag(std::string_view etag) {
    if (etag.starts_with("W/"))
        etag.remove_prefix(2);
    if (etag.size() >= 2 && etag.front() == '"' && etag.back() == '"')
        etag = etag.substr(1, etag.size() - 2);
    if (etag.size() != 64)
        return {};
    std::string hex;
    for (const char c : etag) {
        if (c >= '0' && c <= '9')
            hex += c;
        else if (c >= 'a' && c <= 'f')
            hex += c;
        else if (c >= 'A' && c <= 'F')
            hex += static_cast<char>(c - 'A' + 'a');
        else
            return {};
    }
    return hex;
}

// Looks only at whether both files exist; the weights are not hashed again. That is why the
// manifest must never be present before the weights are verified.
bool isInstalled(const std::filesystem::path& folder, const std::string& model) {
    return fileSize(folder / kManifestName).has_value() &&
           fileSize(modelFile(folder, model)).has_value();
}

Result<std::filesystem::path> downloadModel(const DownloadRequest& request) {
    const std::string& name = request.model;
    if (!isValidModelName(name))
        return Error{Error::Kind::BadArgument,
                     "\"" + name +
                         "\" is not a model name: use letters, digits, \".\", \"_\" "
                         "and \"-\", not starting with \".\""};
    const std::string endpoint = request.endpoint.empty() ? hubEndpoint() : request.endpoint;
    const std::string fileName = name + ".bin";
    const std::string url = resolveUrl(endpoint, modelRepository(), fileName);
    // The address is checked before the folder is created, so a bad one leaves nothing on disk.
    if (std::string why = download::checkUrl(url); !why.empty())
        return Error{Error::Kind::BadArgument, "hub address: " + why};

    const std::filesystem::path folder = modelFolder(request.base, name);
    std::error_code created;
    // The error_code overload reports failure without throwing, and a folder that already exists
    // is not an error.
    std::filesystem::create_directories(folder, created);
    if (created)
        return Error{Error::Kind::CannotOpen,
                     "cannot create " + folder.string() + ": " + created.message()};
    // The lock is taken before looking for an installed model and kept in this local until return,
    // so the check, the removal of the manifest, the transfer and the new manifest all happen
    // under it.
    auto lock = ModelFolderLock::acquire(folder);
    if (!lock)
        return lock.error();

    const std::filesystem::path file = modelFile(folder, name);
    const std::filesystem::path manifestPath = folder / kManifestName;
    if (isInstalled(folder, name)) {
        // The callback is optional, and calling an empty std::function would throw. Reporting 1.0
        // lets a caller that waits for completion see it even when nothing is transferred.
        if (request.progress)
            request.progress(1.0);
        return folder;
    }
    // A manifest without its weights: the folder must stop counting as installed right away.
    ::unlink(manifestPath.c_str());

    download::HttpClient client(request.cancelled, request.certificateAuthorities);
    auto hub = resolve(client, url, fileName);
    if (!hub)
        return hub.error();
    const download::RemoteFile& remote = hub->remote;

    // Weights already in place (the manifest could not be written last time) are kept if they
    // are the hub's file.
    download::TransferOptions options;
    options.certificateAuthorities = request.certificateAuthorities;
    options.progress = request.progress;
    options.cancelled = request.cancelled;
    options.attempts = request.attempts;
    options.retryDelay = request.retryDelay;
    if (auto weights = download::downloadVerified(remote, file, options, name); !weights)
        return weights.error();

    // The manifest is written last: only then does the folder count as installed.
    const ModelManifest manifest{name,        modelRepository(), hub->commit,
                                 remote.size, remote.sha256,     utcTimestamp()};
    if (std::string why = manifest.write(folder); !why.empty())
        return Error{Error::Kind::CannotOpen, why};
    return folder;
}

} // namespace vesk::whisper
