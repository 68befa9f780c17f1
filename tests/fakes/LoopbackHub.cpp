/*
 * Runs a small HTTP/1.1 server on the loopback interface for download tests. The constructor sets
 * up TLS if asked, binds a port and starts a thread that accepts a connection, reads one request,
 * answers it and closes. Files, behaviour and the request log are shared with the test's thread
 * under one mutex; the sockets and the TLS context are set before the thread starts and released
 * after it is joined. Stored files are immutable and shared, so replacing one leaves a running
 * transfer its old bytes.
 */
#include "fakes/LoopbackHub.h"

#include "download/Sha256.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace vesk {

namespace {

const std::string kResolvePrefix = "/ggerganov/whisper.cpp/resolve/main/";
const std::string kStoragePrefix = "/cdn/";

std::string status(int code) {
    switch (code) {
    case 200:
        return "200 OK";
    case 206:
        return "206 Partial Content";
    case 302:
        return "302 Found";
    case 404:
        return "404 Not Found";
    case 416:
        return "416 Range Not Satisfiable";
    default:
        return std::to_string(code) + " Other";
    }
}

std::string head(int code, const std::vector<std::pair<std::string, std::string>>& headers) {
    // Announces the close because answer() handles a single request per connection.
    std::string text = "HTTP/1.1 " + status(code) + "\r\nConnection: close\r\n";
    for (const auto& [name, value] : headers)
        text += name + ": " + value + "\r\n";
    return text + "\r\n";
}

} // namespace

// One accepted connection, plain or TLS.
class LoopbackHub::Connection {
  public:
    // Takes ownership of the descriptor. The TLS handshake runs right here, on the serving thread;
    // if it fails, ok() is false and serve() drops the connection.
    Connection(int fd, ssl_ctx_st* tls) : fd_(fd) {
        if (tls) {
            ssl_ = SSL_new(tls);
            SSL_set_fd(ssl_, fd);
            ok_ = SSL_accept(ssl_) == 1;
        }
    }
    ~Connection() {
        if (ssl_) {
            // A closing notice may only be sent on a session whose handshake succeeded.
            if (ok_)
                SSL_shutdown(ssl_);
            SSL_free(ssl_);
        }
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
    }
    bool ok() const { return ok_; }
    long receive(char* buffer, std::size_t size) {
        return ssl_ ? SSL_read(ssl_, buffer, static_cast<int>(size)) : ::recv(fd_, buffer, size, 0);
    }
    bool send(const char* data, std::size_t size) {
        while (size > 0) {
            // Pieces of at most 1 MiB keep the length within the int that SSL_write takes. A write
            // may accept less than offered, so the loop advances by what was really sent.
            const std::size_t chunk = std::min<std::size_t>(size, 1 << 20);
            // MSG_NOSIGNAL turns a write to a closed plain socket into an error; otherwise SIGPIPE
            // could end the whole test process.
            const long n = ssl_ ? SSL_write(ssl_, data, static_cast<int>(chunk))
                                : ::send(fd_, data, chunk, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    bool send(const std::string& text) { return send(text.data(), text.size()); }

  private:
    int fd_;
    SSL* ssl_ = nullptr;
    bool ok_ = true;
};

LoopbackHub::LoopbackHub(bool tls) {
    if (tls)
        makeCertificate();
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so the system picks a free one and hubs can run side by side;
    // getsockname() then tells which it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int pipe[2];
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(pipe, O_CLOEXEC) != 0)
        throw std::runtime_error("loopback hub: cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    wakeRead_ = pipe[0];
    wakeWrite_ = pipe[1];
    // Started last, since serve() uses the listener, the pipe and the TLS context without a lock.
    thread_ = std::thread([this] { serve(); });
}

LoopbackHub::~LoopbackHub() {
    // The byte wakes the thread's poll(), which has no timeout. Joining comes before the closing,
    // so the thread does not use a closed descriptor; an answer in progress is completed first.
    const char stop = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &stop, 1);
    thread_.join();
    ::close(listener_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
    if (tls_)
        SSL_CTX_free(tls_);
    // The file goes away with the hub, so clients must load the certificate while the hub exists.
    if (!certificateFile_.empty())
        ::unlink(certificateFile_.c_str());
}

void LoopbackHub::makeCertificate() {
    // A self-signed certificate for 127.0.0.1, valid for a day.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    // The field counts from zero: 2 means X.509 version 3, which extensions require.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Starting an hour in the past tolerates a slightly slow clock on the checking side.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    // Clients match an IP address against the subject alternative name, so the common name alone
    // would not do. CA:TRUE lets the same certificate serve as the client's trust anchor.
    const std::pair<int, const char*> extensions[] = {{NID_subject_alt_name, "IP:127.0.0.1"},
                                                      {NID_basic_constraints, "critical,CA:TRUE"}};
    for (const auto& [nid, value] : extensions) {
        X509_EXTENSION* extension =
            X509V3_EXT_conf_nid(nullptr, &context, nid, const_cast<char*>(value));
        // Adds a copy, which is why the extension is freed afterwards.
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }
    // Signing comes after all the fields and extensions, because the signature covers them.
    X509_sign(certificate, key, EVP_sha256());

    char path[] = "/tmp/vesk-loopback-hub-XXXXXX";
    // Replaces the X's in the path with a unique name and creates the file, so parallel hubs do
    // not share one.
    const int fd = ::mkstemp(path);
    FILE* file = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (!file || PEM_write_X509(file, certificate) != 1)
        throw std::runtime_error("loopback hub: cannot write its certificate");
    // Flushes the PEM text to disk before anyone is told the path, and closes the descriptor too.
    std::fclose(file);
    certificateFile_ = path;

    tls_ = SSL_CTX_new(TLS_server_method());
    if (!tls_ || SSL_CTX_use_certificate(tls_, certificate) != 1 ||
        SSL_CTX_use_PrivateKey(tls_, key) != 1)
        throw std::runtime_error("loopback hub: cannot set up TLS");
    // The TLS context keeps its own references to both, so these can go.
    X509_free(certificate);
    EVP_PKEY_free(key);
}

std::string LoopbackHub::endpoint() const {
    return (tls_ ? "https" : "http") + std::string("://127.0.0.1:") + std::to_string(port_);
}

void LoopbackHub::addFile(const std::string& name, File file) {
    // Hashed before the file is moved from, and outside the lock, so a large file does not hold up
    // the server.
    const std::string sha = sha256(file.bytes);
    auto stored = std::make_shared<const Stored>(Stored{std::move(file), sha});
    std::lock_guard guard(lock_);
    files_[name] = std::move(stored);
}

void LoopbackHub::setBehaviour(const Behaviour& behaviour) {
    std::lock_guard guard(lock_);
    behaviour_ = behaviour;
}

std::vector<LoopbackHub::Request> LoopbackHub::requests() const {
    std::lock_guard guard(lock_);
    return requests_;
}

void LoopbackHub::clearRequests() {
    std::lock_guard guard(lock_);
    requests_.clear();
}

std::string LoopbackHub::sha256(const std::string& bytes) {
    download::Sha256 hash;
    hash.update(bytes.data(), bytes.size());
    return hash.hexDigest();
}

void LoopbackHub::serve() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        // Checked before the listener, so a stop wins over a client that is waiting.
        if (fds[1].revents)
            return;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Closes at the end of this loop turn; later clients wait in the listen queue until then.
        Connection accepted(connection, tls_);
        if (accepted.ok())
            answer(accepted);
    }
}

void LoopbackHub::answer(Connection& connection) {
    std::string text;
    char buffer[4096];
    // Reads up to the blank line that ends the headers, or until 64 KiB have come in. A client
    // that hangs up earlier gets no answer and is not logged.
    while (text.find("\r\n\r\n") == std::string::npos && text.size() < 65536) {
        const long n = connection.receive(buffer, sizeof buffer);
        if (n <= 0)
            return;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    Request request;
    // "GET /cdn/a HTTP/1.1" has its spaces at 3 and 10, which gives the method "GET" and the six
    // characters "/cdn/a".
    const auto firstSpace = text.find(' ');
    const auto secondSpace = text.find(' ', firstSpace + 1);
    request.method = text.substr(0, firstSpace);
    request.path = text.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Header names ignore case, so the search uses the lowered copy, whose positions match the
    // original. The leading line break keeps "If-Range:" from matching; the eight characters
    // skipped are the break and "range:".
    if (const auto at = lower.find("\r\nrange:"); at != std::string::npos) {
        const auto start = text.find_first_not_of(' ', at + 8);
        request.range = text.substr(start, text.find("\r\n", start) - start);
    }

    std::shared_ptr<const Stored> stored;
    Behaviour behaviour;
    bool resolve = request.path.starts_with(kResolvePrefix);
    const std::string name = request.path.substr(
        resolve ? kResolvePrefix.size()
                : (request.path.starts_with(kStoragePrefix) ? kStoragePrefix.size() : 0));
    {
        // One lock logs the request, copies the behaviour and takes hold of the file, so the
        // answer rests on a single consistent state. Requests that end in 404 are logged too.
        std::lock_guard guard(lock_);
        requests_.push_back(request);
        behaviour = behaviour_;
        if (const auto it = files_.find(name);
            it != files_.end() && (resolve || request.path.starts_with(kStoragePrefix))) {
            stored = it->second;
        }
    }
    const bool isHead = request.method == "HEAD";
    if (!stored) {
        connection.send(head(404, {{"Content-Length", "0"}}));
        return;
    }
    const File& file = stored->file;
    const std::string size = std::to_string(file.bytes.size());
    const std::string etag = "\"" + stored->sha256 + "\"";
    // Applies to GET and HEAD alike and ignores any range. With the default target the client
    // comes back to this server, so one download logs two requests.
    if (resolve && behaviour.redirect) {
        std::vector<std::pair<std::string, std::string>> headers = {
            {"Location", behaviour.redirectTo.empty() ? endpoint() + kStoragePrefix + name
                                                      : behaviour.redirectTo},
            {"Content-Length", "0"}};
        const std::string linkedSize = file.linkedSize.value_or(size);
        const std::string linkedEtag = file.linkedEtag.value_or(etag);
        if (!linkedSize.empty())
            headers.emplace_back("X-Linked-Size", linkedSize);
        if (!linkedEtag.empty())
            headers.emplace_back("X-Linked-Etag", linkedEtag);
        headers.emplace_back("X-Repo-Commit", file.commit);
        connection.send(head(302, headers));
        return;
    }

    // The bytes themselves, from the start of a "bytes=N-" range.
    std::size_t from = 0;
    int code = 200;
    std::vector<std::pair<std::string, std::string>> headers = {{"ETag", etag},
                                                                {"Accept-Ranges", "bytes"}};
    if (resolve)
        headers.emplace_back("X-Repo-Commit", file.commit);
    if (!request.range.empty() && !behaviour.ignoreRanges) {
        // For "bytes=100-" the number starts after the equals sign and parsing stops at the dash,
        // giving 100. An end position, if sent, is ignored.
        from = std::stoul(request.range.substr(request.range.find('=') + 1));
        // Offsets start at zero, so for a 10-byte file "bytes=9-" still yields one byte while
        // "bytes=10-" gets 416.
        if (from >= file.bytes.size()) {
            connection.send(
                head(416, {{"Content-Range", "bytes */" + size}, {"Content-Length", "0"}}));
            return;
        }
        code = 206;
        // For a 10-byte file and "bytes=4-" this says "bytes 4-9/10", and the Content-Length below
        // is 6.
        headers.emplace_back("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                  std::to_string(file.bytes.size() - 1) + "/" +
                                                  size);
    }
    headers.emplace_back("Content-Length", std::to_string(file.bytes.size() - from));
    // A HEAD request stops here and so does not use up one of the cuts.
    if (!connection.send(head(code, headers)) || isHead)
        return;
    std::size_t end = file.bytes.size();
    {
        // Counts down the shared behaviour, not the copy taken above, so the cuts carry over to
        // later connections. The headers already promised the full length: with 10 bytes, a start
        // at 4 and cutAfter 3, the client gets 3 of 6 bytes before the close.
        std::lock_guard guard(lock_);
        if (behaviour_.cutTransfers > 0) {
            --behaviour_.cutTransfers;
            end = std::min(end, from + behaviour_.cutAfter);
        }
    }
    connection.send(file.bytes.data() + from, end - from);
}

} // namespace vesk
