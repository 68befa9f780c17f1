/*
 * Subscribes to binding events on the socket named by SWAYSOCK and runs their exec commands
 * through /bin/sh. The constructor connects and subscribes before it starts the thread, so the
 * thread never sees a half-open socket. From then on follow() alone reads it, cutting the byte
 * stream into messages. The command list is shared with callers of ran() under the mutex.
 */
#include "SwayExecRelay.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtEndian>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace e2e {

namespace {

constexpr char kMagic[] = "i3-ipc";
constexpr quint32 kSubscribe = 2;
constexpr qsizetype kHeaderSize = 6 + 8;

// A message is the 6-byte magic, payload length and type as 32-bit numbers in host byte order,
// then the payload. The subscription's payload has 11 bytes, so 25 bytes go out.
bool send(int fd, quint32 type, const QByteArray& payload) {
    QByteArray message(kMagic, 6);
    const quint32 header[2] = {quint32(payload.size()), type};
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    message.append(payload);
    return ::write(fd, message.constData(), size_t(message.size())) == message.size();
}

} // namespace

SwayExecRelay::SwayExecRelay() {
    const QByteArray path = qgetenv("SWAYSOCK");
    sockaddr_un address{};
    // A path that fills sun_path is refused too, which keeps the terminating zero from the cleared
    // struct.
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        !send(fd_, kSubscribe, R"(["binding"])")) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
        return;
    }
    thread_ = std::thread([this] { follow(); });
}

SwayExecRelay::~SwayExecRelay() {
    stopping_ = true;
    // The join comes before the close, so the thread never polls a closed descriptor. The 100 ms
    // poll timeout lets it notice the flag.
    if (thread_.joinable())
        thread_.join();
    if (fd_ >= 0)
        close(fd_);
}

QStringList SwayExecRelay::ran() const {
    std::lock_guard lock(mutex_);
    return ran_;
}

void SwayExecRelay::follow() {
    QByteArray buffer;
    char chunk[8192];
    while (!stopping_) {
        pollfd reading{fd_, POLLIN, 0};
        if (poll(&reading, 1, 100) <= 0)
            continue;
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n <= 0)
            return;
        buffer.append(chunk, n);
        // One read may hold several messages or part of one; an incomplete rest stays in the
        // buffer for the next read.
        while (buffer.size() >= kHeaderSize) {
            const qsizetype size = qFromUnaligned<quint32>(buffer.constData() + 6);
            if (buffer.size() < kHeaderSize + size)
                break;
            const QByteArray payload = buffer.mid(kHeaderSize, size);
            buffer.remove(0, kHeaderSize + size);
            const QJsonObject event = QJsonDocument::fromJson(payload).object();
            // The reply to the subscription has no "binding" object, so its command is empty and
            // nothing runs.
            const QString command = event.value("binding").toObject().value("command").toString();
            // "mode vesk; exec vesk --begin": the exec commands, in order.
            for (const QString& part : command.split(';')) {
                const QString trimmed = part.trimmed();
                if (!trimmed.startsWith("exec "))
                    continue;
                const QString line = trimmed.mid(5);
                {
                    std::lock_guard lock(mutex_);
                    ran_ << line;
                }
                QProcess::startDetached("/bin/sh", {"-c", line});
            }
        }
    }
}

} // namespace e2e
