/*
 * Sends commands to the running sway over its Unix socket and reads the answers. runCommands hands
 * each command to request, which opens a connection, writes one frame, collects one answer and
 * closes the socket again, so nothing is kept between calls. A failed exchange comes back as
 * nullopt, which runCommands turns into words for the log.
 */
#include "linux/SwayIpc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QtEndian>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace vesk::SwayIpc {

namespace {

constexpr char kMagic[] = "i3-ipc";
constexpr int kPatienceMs = 1000;

} // namespace

std::optional<QByteArray> request(quint32 type, const QByteArray& payload) {
    const QByteArray path = qgetenv("SWAYSOCK");
    sockaddr_un address{};
    // A path that would fill sun_path is refused too, so that the zeroed address keeps a NUL after
    // the copied bytes.
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    const auto closer = qScopeGuard([fd] { close(fd); });
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return std::nullopt;
    QByteArray request(kMagic, sizeof kMagic - 1);
    const quint32 header[2] = {quint32(payload.size()), type};
    request.append(reinterpret_cast<const char*>(header), sizeof header);
    request.append(payload);
    if (::write(fd, request.constData(), size_t(request.size())) != request.size())
        return std::nullopt;
    const qsizetype headerSize = qsizetype(sizeof kMagic - 1 + sizeof header);
    QByteArray answer;
    char buffer[65536];
    // The header takes 14 bytes: 6 of magic, 4 of length, 4 of type. With a length of 20, reading
    // goes on until 34 bytes are there. The size is tested first because the length at offset 6
    // can only be read once the header is complete.
    while (answer.size() < headerSize ||
           answer.size() < headerSize + qFromUnaligned<quint32>(answer.constData() + 6)) {
        pollfd reading{fd, POLLIN, 0};
        if (poll(&reading, 1, kPatienceMs) <= 0)
            return std::nullopt;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return std::nullopt;
        answer.append(buffer, n);
    }
    return answer.mid(headerSize, qFromUnaligned<quint32>(answer.constData() + 6));
}

QString runCommands(const QStringList& commands) {
    if (qEnvironmentVariableIsEmpty("SWAYSOCK"))
        return QStringLiteral("not running under sway (SWAYSOCK is not set)");
    for (const QString& command : commands) {
        const std::optional<QByteArray> answer = request(kRunCommand, command.toUtf8());
        if (!answer)
            return QStringLiteral("sway did not answer on its IPC socket");
        // One command string may hold several commands, and sway gives a result for each. A result
        // without "success" counts as refused.
        for (const QJsonValue result : QJsonDocument::fromJson(*answer).array()) {
            if (!result.toObject().value(QLatin1String("success")).toBool())
                return QStringLiteral("sway refused \"%1\": %2")
                    .arg(command, result.toObject().value(QLatin1String("error")).toString());
        }
    }
    return {};
}

} // namespace vesk::SwayIpc
