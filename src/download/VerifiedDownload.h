#pragma once

#include "download/HttpClient.h"
#include "download/Result.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::download {

// A file whose size and SHA-256 are known before the first byte arrives: from a source the
// caller trusts (the model hub's answer, a signed release feed).
struct RemoteFile {
    std::string url;
    std::uint64_t size = 0;
    std::string sha256; // lower-case hex
};

struct TransferOptions {
    // A PEM file of certificate authorities to trust instead of the system's; empty: the
    // system's.
    std::string certificateAuthorities;
    // Fraction 0..1, never decreasing, called on the downloading thread.
    std::function<void(double)> progress;
    CancelCheck cancelled;
    // Transfers tried before giving up; the bytes received so far are kept in the partial file
    // and the next download resumes from them.
    int attempts = 5;
    // Wait before the second transfer; doubled before each later one.
    std::chrono::milliseconds retryDelay{1000};
};

// Puts the remote file at `destination`, or leaves it unchanged and says why.
//
// A file already at `destination` with the right size and SHA-256 is kept; any other is
// replaced. The bytes are written to `destination` + ".part", resumed with range requests from
// an earlier attempt, hashed as they arrive, and renamed into place only when both size and
// SHA-256 match. Free disk space is checked before the first byte. Every redirect must pass
// checkRedirect, and TLS is always verified. A partial file that cannot be the remote file
// (wrong size or checksum, a server resuming at the wrong place) is deleted; one cut short by
// the network is kept for the next attempt. `what` names the file in messages ("ggml-base").
Result<void> downloadVerified(const RemoteFile& remote, const std::filesystem::path& destination,
                              const TransferOptions& options, const std::string& what);

// A byte count as HTTP headers give it (decimal digits only); nothing for anything else.
std::optional<std::uint64_t> parseByteCount(std::string_view text);

// Whether the file holds exactly `size` bytes whose SHA-256 is `sha256`.
bool fileMatches(const std::filesystem::path& path, std::uint64_t size, const std::string& sha256);

// The body of a small document (a feed, a signature) at `url`, following checked redirects;
// refused when it is longer than `limit` bytes or the answer is not a success.
Result<std::string> fetchDocument(HttpClient& client, std::string url, std::size_t limit);

} // namespace vesk::download
