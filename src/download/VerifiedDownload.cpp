/*
 * Downloads a file of known size and SHA-256 into a .part file beside its destination and renames
 * it once both match. downloadVerified sets up the .part, the hash and a PartWriter, then repeats
 * transfer, which follows redirects and sorts the outcome into complete, retry or fatal. The
 * .part's length, the hash and the writer's offset advance together, and each new request starts
 * at that offset. A network failure or a cancel keeps the .part for the next call, while corrupt
 * content deletes it. fetchDocument applies the same redirect checks to a small body held in
 * memory, without retries.
 */
#include "download/VerifiedDownload.h"

#include "download/FileSync.h"
#include "download/SecureUrl.h"
#include "download/Sha256.h"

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

namespace vesk::download {

namespace {

// Ten redirects may be followed, which makes eleven requests, since the loops count from 0 up to
// and including this.
constexpr int kMaxRedirects = 10;

std::string megabytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

// Reports fractions that never go backwards and at most about a thousand times per download.
class ProgressReport {
  public:
    explicit ProgressReport(const std::function<void(double)>& callback) : callback_(callback) {}
    void operator()(double fraction) {
        fraction = std::clamp(fraction, 0.0, 1.0);
        // last_ starts at -1 so that 0.0 is reported. After 0.5, a value of 0.5004 is dropped and
        // 0.502 passes; 1.0 passes however small the step, but once.
        if (!callback_ || fraction <= last_ || (fraction < 1.0 && fraction - last_ < 0.001))
            return;
        last_ = fraction;
        callback_(fraction);
    }

  private:
    const std::function<void(double)>& callback_;
    double last_ = -1.0;
};

// Bytes of the file from the position of the .part on, appended to it and hashed as they come.
class PartWriter final : public HttpBody {
  public:
    // The first `offset` bytes must already be in the file and in the hash, with the descriptor
    // positioned right after them.
    PartWriter(int fd, Sha256& hash, std::uint64_t expected, std::uint64_t offset,
               ProgressReport& progress)
        : fd_(fd), hash_(hash), expected_(expected), offset_(offset), progress_(progress) {}

    std::uint64_t offset() const { return offset_; }
    // Why the transfer was refused; the .part is useless when `corrupt`.
    const std::string& failure() const { return failure_; }
    bool corrupt() const { return corrupt_; }

    bool begin(const HttpResponse& response) override {
        if (response.status == 206) {
            // "bytes START-END/TOTAL"
            const std::string range = response.header("content-range");
            // With offset_ 1000 and expected_ 5000, "bytes 1000-4999/5000" has its space at 5,
            // dash at 10 and slash at 15, so the start is read from the 4 characters after the
            // space and the total from those after the slash.
            const auto dash = range.find('-');
            const auto slash = range.find('/');
            const auto space = range.find(' ');
            if (dash == std::string::npos || slash == std::string::npos ||
                space == std::string::npos || space > dash)
                return fail("the server answered a range request without a valid Content-Range",
                            true);
            const auto start =
                parseByteCount(std::string_view(range).substr(space + 1, dash - space - 1));
            if (!start || *start != offset_)
                return fail("the server resumed at the wrong position", true);
            const std::string_view total = std::string_view(range).substr(slash + 1);
            // A server may send "*" for a total it does not know. Text that is not a number parses
            // to nothing, which differs from expected_ and counts as a mismatch.
            if (total != "*" && parseByteCount(total) != expected_)
                return sizeMismatch(std::string(total));
            return true;
        }
        if (response.status != 200)
            return fail("unexpected answer HTTP " + std::to_string(response.status), false);
        // The whole file: a server that ignores ranges starts over from the first byte.
        if (offset_ > 0) {
            // File, hash and offset_ go back to zero together; the hash would otherwise still
            // cover the dropped bytes and the final check would fail.
            if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
                return fail(std::string("cannot rewrite the partial file: ") + std::strerror(errno),
                            false);
            hash_.reset();
            offset_ = 0;
        }
        const std::string length = response.header("content-length");
        // A missing length is accepted, as with chunked answers; write and the final size check
        // still catch a wrong size.
        if (!length.empty() && parseByteCount(length) != expected_)
            return sizeMismatch(length);
        return true;
    }

    bool write(const char* data, std::size_t size) override {
        // offset_ never passes expected_, so the subtraction cannot wrap below zero. With 10 bytes
        // left, a block of 11 is refused before any of it is written.
        if (size > expected_ - offset_)
            return sizeMismatch("more than " + std::to_string(expected_));
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(fd_, data + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return fail(std::string("cannot write the file: ") + std::strerror(errno), false);
            done += static_cast<std::size_t>(n);
        }
        // Hash and offset advance once the whole block has been written, so they never count bytes
        // the file did not take.
        hash_.update(data, size);
        offset_ += size;
        progress_(static_cast<double>(offset_) / static_cast<double>(expected_));
        return true;
    }

  private:
    bool fail(std::string why, bool corrupt) {
        failure_ = std::move(why);
        corrupt_ = corrupt;
        return false;
    }
    bool sizeMismatch(const std::string& served) {
        return fail("size mismatch: expected " + std::to_string(expected_) +
                        " bytes, the server sent " + served,
                    true);
    }

    int fd_;
    Sha256& hash_;
    std::uint64_t expected_;
    std::uint64_t offset_;
    ProgressReport& progress_;
    std::string failure_;
    bool corrupt_ = false;
};

// What one transfer came to.
struct Attempt {
    enum class Outcome { complete, retry, fatal } outcome;
    Error error;
};

// url is a copy that moves along the redirects; a later attempt starts from the original address
// again.
Attempt transfer(HttpClient& client, std::string url, PartWriter& writer) {
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        auto response = client.get(url, writer.offset(), writer);
        // The writer's reason is looked at first: after a refusal the client reports just
        // "transfer stopped", which would be taken for a network failure and retried.
        if (!writer.failure().empty())
            return {
                Attempt::Outcome::fatal,
                {writer.corrupt() ? Error::Kind::Corrupt : Error::Kind::Other, writer.failure()}};
        if (!response) {
            const bool cancelled = response.error().kind == Error::Kind::Cancelled;
            return {cancelled ? Attempt::Outcome::fatal : Attempt::Outcome::retry,
                    response.error()};
        }
        if (response->isRedirect()) {
            if (std::string why = checkRedirect(url, response->redirectUrl); !why.empty())
                return {Attempt::Outcome::fatal, {Error::Kind::BadArgument, why}};
            url = response->redirectUrl;
            continue;
        }
        const long status = response->status;
        if (status == 416) // nothing left at our position: the file is shorter than announced
            return {Attempt::Outcome::fatal,
                    {Error::Kind::Corrupt, "size mismatch: the server has fewer bytes than the " +
                                               std::to_string(writer.offset()) + " received"}};
        if (!response->isSuccess()) {
            // Server errors, 408 (request timeout) and 429 (too many requests) may pass with time,
            // so they are worth another attempt; an answer such as 404 ends the download.
            const bool passing = status >= 500 || status == 408 || status == 429;
            return {passing ? Attempt::Outcome::retry : Attempt::Outcome::fatal,
                    {Error::Kind::Other, "the server answered HTTP " + std::to_string(status)}};
        }
        return {Attempt::Outcome::complete, {}};
    }
    return {Attempt::Outcome::fatal, {Error::Kind::Other, "too many redirects"}};
}

// Feeds the file's first `size` bytes to `hash`; false when they cannot all be read.
bool hashFile(int fd, std::uint64_t size, Sha256& hash) {
    std::vector<char> block(1 << 20);
    std::uint64_t done = 0;
    while (done < size) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - done));
        // pread leaves the descriptor's position alone. A result of 0 means the file is shorter
        // than `size`.
        const ssize_t n = ::pread(fd, block.data(), want, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        hash.update(block.data(), static_cast<std::size_t>(n));
        done += static_cast<std::uint64_t>(n);
    }
    return true;
}

std::optional<std::uint64_t> fileSize(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

// The file holds exactly the remote bytes.
bool matchesFile(const std::filesystem::path& path, std::uint64_t size, const std::string& sha256) {
    // The cheap size test spares hashing a file that cannot match; a missing file yields no size,
    // which also differs.
    if (fileSize(path) != size)
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    Sha256 hash;
    const bool read = hashFile(fd, size, hash);
    ::close(fd);
    return read && hash.hexDigest() == sha256;
}

Error ioError(const std::string& what, const std::filesystem::path& path) {
    return {Error::Kind::CannotOpen, what + " " + path.string() + ": " + std::strerror(errno)};
}

// Owns a descriptor and closes it on early returns. Copying is off because two owners would close
// the same number twice; release hands it over and leaves -1, which the destructor ignores.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

// Collects a small body, refusing one longer than the limit.
class DocumentBody final : public HttpBody {
  public:
    explicit DocumentBody(std::size_t limit) : limit_(limit) {}
    bool begin(const HttpResponse&) override {
        text_.clear();
        return true;
    }
    bool write(const char* data, std::size_t size) override {
        // text_ never exceeds limit_, so the subtraction cannot wrap. With a limit of 10 and 8
        // bytes held, 3 more are refused while 2 still fit.
        if (size > limit_ - text_.size()) {
            tooLong_ = true;
            return false;
        }
        text_.append(data, size);
        return true;
    }
    std::string& text() { return text_; }
    bool tooLong() const { return tooLong_; }

  private:
    std::size_t limit_;
    std::string text_;
    bool tooLong_ = false;
};

} // namespace

std::optional<std::uint64_t> parseByteCount(std::string_view text) {
    std::uint64_t value = 0;
    // from_chars takes no leading space or sign and reports overflow as an error. "12x" stops
    // before the end, so it is rejected rather than read as 12.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

bool fileMatches(const std::filesystem::path& path, std::uint64_t size, const std::string& sha256) {
    return matchesFile(path, size, sha256);
}

Result<std::string> fetchDocument(HttpClient& client, std::string url, std::size_t limit) {
    if (std::string why = checkUrl(url); !why.empty())
        return Error{Error::Kind::BadArgument, why};
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        DocumentBody body(limit);
        auto response = client.get(url, 0, body);
        // Tested before the response, since the refusal also makes get return an error, with a
        // less useful text.
        if (body.tooLong())
            return Error{Error::Kind::Corrupt,
                         url + " is longer than " + std::to_string(limit) + " bytes"};
        if (!response)
            return response.error();
        if (response->isRedirect()) {
            if (std::string why = checkRedirect(url, response->redirectUrl); !why.empty())
                return Error{Error::Kind::BadArgument, why};
            url = response->redirectUrl;
            continue;
        }
        if (!response->isSuccess())
            return Error{Error::Kind::Other, "the server answered HTTP " +
                                                 std::to_string(response->status) + " for " + url};
        return std::move(body.text());
    }
    return Error{Error::Kind::Other, "too many redirects for " + url};
}

Result<void> downloadVerified(const RemoteFile& remote, const std::filesystem::path& destination,
                              const TransferOptions& options, const std::string& what) {
    if (std::string why = checkUrl(remote.url); !why.empty())
        return Error{Error::Kind::BadArgument, why};
    ProgressReport progress(options.progress);
    // A destination that already matches needs no request. One that does not is deleted before the
    // download starts, so a later failure leaves no file under that name.
    if (fileSize(destination)) {
        if (matchesFile(destination, remote.size, remote.sha256)) {
            progress(1.0);
            return {};
        }
        ::unlink(destination.c_str());
    }
    const std::filesystem::path folder = destination.parent_path();
    HttpClient client(options.cancelled, options.certificateAuthorities);

    // Bytes of an earlier download of the same file, resumed unless there are too many.
    const std::filesystem::path part = std::filesystem::path(destination.string() + ".part");
    // A .part as long as the file keeps its offset: no request is made and the bytes go straight
    // to the final check. A longer one cannot be a beginning of this file and is cut to nothing
    // below.
    std::uint64_t offset = fileSize(part).value_or(0);
    if (offset > remote.size)
        offset = 0;

    struct statvfs disk {};
    // The check counts just the bytes still to come: a 5000-byte file with 1000 bytes kept needs
    // 4000. If statvfs fails, the download goes ahead without it.
    if (::statvfs(folder.c_str(), &disk) == 0) {
        const std::uint64_t available =
            static_cast<std::uint64_t>(disk.f_bavail) * static_cast<std::uint64_t>(disk.f_frsize);
        const std::uint64_t needed = remote.size - offset;
        if (available < needed)
            return Error{Error::Kind::CannotOpen, "not enough free disk space for " + what +
                                                      ": it needs " + megabytes(needed) + ", " +
                                                      folder.string() + " has " +
                                                      megabytes(available) + " free"};
    }

    // There is no O_TRUNC, so the earlier bytes stay for resuming. O_NOFOLLOW makes the open fail
    // if a symbolic link stands at that name.
    Fd fd(::open(part.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (fd.get() < 0)
        return ioError("cannot create", part);
    if (::ftruncate(fd.get(), static_cast<off_t>(offset)) != 0)
        return ioError("cannot truncate", part);

    Sha256 hash;
    // The kept bytes are hashed first, since the digest has to cover the file from its first byte.
    // These reads do not move the file position, hence the seek that follows.
    if (!hashFile(fd.get(), offset, hash))
        return ioError("cannot read", part);
    if (::lseek(fd.get(), static_cast<off_t>(offset), SEEK_SET) < 0)
        return ioError("cannot seek in", part);
    progress(remote.size ? static_cast<double>(offset) / static_cast<double>(remote.size) : 0);

    PartWriter writer(fd.get(), hash, remote.size, offset, progress);
    std::string lastProblem;
    auto delay = options.retryDelay;
    for (int attempt = 0; attempt < options.attempts && writer.offset() < remote.size; ++attempt) {
        // With a retryDelay of 2 s, the waits before the second, third and fourth attempts are 2,
        // 4 and 8 s. Sleeping in 50 ms pieces lets a cancel end the wait early.
        if (attempt > 0 && delay.count() > 0) {
            const auto until = std::chrono::steady_clock::now() + delay;
            while (std::chrono::steady_clock::now() < until &&
                   !(options.cancelled && options.cancelled()))
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            delay *= 2;
        }
        if (options.cancelled && options.cancelled())
            return Error{Error::Kind::Cancelled, "download cancelled"};
        const Attempt result = transfer(client, remote.url, writer);
        if (result.outcome == Attempt::Outcome::fatal) {
            if (result.error.kind == Error::Kind::Corrupt) {
                ::unlink(part.c_str());
                return Error{Error::Kind::Corrupt, "download of " + what +
                                                       " failed: " + result.error.message +
                                                       "; the partial file was deleted"};
            }
            return Error{result.error.kind,
                         "download of " + what + " failed: " + result.error.message};
        }
        // An answer that ended cleanly but short is also tried again, from the new offset.
        if (result.outcome == Attempt::Outcome::retry)
            lastProblem = result.error.message;
        else if (writer.offset() < remote.size)
            lastProblem = "the server closed the transfer early";
    }
    if (writer.offset() < remote.size)
        return Error{Error::Kind::Other, "download of " + what + " interrupted (" + lastProblem +
                                             "); " + megabytes(writer.offset()) + " of " +
                                             megabytes(remote.size) +
                                             " are kept and the next download resumes from there"};

    // Synced before the rename, so that after a power cut the final name does not point at data
    // that never reached the disk.
    if (::fsync(fd.get()) != 0)
        return ioError("cannot write", part);
    ::close(fd.release());
    const std::string digest = hash.hexDigest();
    if (fileSize(part) != remote.size || digest != remote.sha256) {
        ::unlink(part.c_str());
        return Error{Error::Kind::Corrupt, "download of " + what +
                                               " failed: checksum mismatch (expected SHA-256 " +
                                               remote.sha256 + ", received " + digest +
                                               "); the partial file was deleted"};
    }
    // Both names are in one folder, so the rename is a single step: a reader finds either no new
    // file or the whole of it, never a part.
    if (::rename(part.c_str(), destination.c_str()) != 0)
        return ioError("cannot move the download to", destination);
    syncFolder(folder);
    progress(1.0);
    return {};
}

} // namespace vesk::download
