#include "fakes/LoopbackHub.h"

#include "whisper/Sha256.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace vesk {

namespace {

const std::string kResolvePrefix = "/ggerganov/whisper.cpp/resolve/main/";
const std::string kStoragePrefix = "/cdn/";

bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool sendAll(int fd, const std::string& text) {
    return sendAll(fd, text.data(), text.size());
}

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
    std::string text = "HTTP/1.1 " + status(code) + "\r\nConnection: close\r\n";
    for (const auto& [name, value] : headers)
        text += name + ": " + value + "\r\n";
    return text + "\r\n";
}

} // namespace

LoopbackHub::LoopbackHub() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
    thread_ = std::thread([this] { serve(); });
}

LoopbackHub::~LoopbackHub() {
    const char stop = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &stop, 1);
    thread_.join();
    ::close(listener_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

std::string LoopbackHub::endpoint() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void LoopbackHub::addFile(const std::string& name, File file) {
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
    whisper::Sha256 hash;
    hash.update(bytes.data(), bytes.size());
    return hash.hexDigest();
}

void LoopbackHub::serve() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            return;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        answer(connection);
        ::shutdown(connection, SHUT_RDWR);
        ::close(connection);
    }
}

void LoopbackHub::answer(int connection) {
    std::string text;
    char buffer[4096];
    while (text.find("\r\n\r\n") == std::string::npos && text.size() < 65536) {
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    Request request;
    const auto firstSpace = text.find(' ');
    const auto secondSpace = text.find(' ', firstSpace + 1);
    request.method = text.substr(0, firstSpace);
    request.path = text.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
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
        sendAll(connection, head(404, {{"Content-Length", "0"}}));
        return;
    }
    const File& file = stored->file;
    const std::string size = std::to_string(file.bytes.size());
    const std::string etag = "\"" + stored->sha256 + "\"";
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
        sendAll(connection, head(302, headers));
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
        from = std::stoul(request.range.substr(request.range.find('=') + 1));
        if (from >= file.bytes.size()) {
            sendAll(connection,
                    head(416, {{"Content-Range", "bytes */" + size}, {"Content-Length", "0"}}));
            return;
        }
        code = 206;
        headers.emplace_back("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                  std::to_string(file.bytes.size() - 1) + "/" +
                                                  size);
    }
    headers.emplace_back("Content-Length", std::to_string(file.bytes.size() - from));
    if (!sendAll(connection, head(code, headers)) || isHead)
        return;
    std::size_t end = file.bytes.size();
    {
        std::lock_guard guard(lock_);
        if (behaviour_.cutTransfers > 0) {
            --behaviour_.cutTransfers;
            end = std::min(end, from + behaviour_.cutAfter);
        }
    }
    sendAll(connection, file.bytes.data() + from, end - from);
}

} // namespace vesk
