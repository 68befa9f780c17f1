/*
 * Moves bytes through pipes, waiting in poll only for the time left before a fixed deadline.
 */
#include "linux/PipeTransfer.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace vesk::PipeTransfer {

int millisecondsLeft(Deadline deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Poll takes a negative timeout as waiting forever, so a passed deadline gives 0, a check
    // without waiting.
    return left.count() > 0 ? int(left.count()) : 0;
}

bool writeAll(int fd, const QByteArray& bytes, std::chrono::milliseconds patience) {
    // A full pipe must answer EAGAIN instead of blocking in write; the flag stays set on the
    // descriptor afterwards.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    // Set once and not moved by progress, so all waits share one patience.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd waiting{fd, POLLOUT, 0};
        if (poll(&waiting, 1, millisecondsLeft(deadline)) <= 0)
            return false;
    }
    return true;
}

QByteArray readUntil(int fd, Deadline deadline) {
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        pollfd reading{fd, POLLIN, 0};
        if (poll(&reading, 1, millisecondsLeft(deadline)) <= 0)
            break;
        // Bytes read before a timeout or an error are kept and returned; only EINTR is tried
        // again.
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            bytes.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    return bytes;
}

QStringList textAliases() {
    return {QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("UTF8_STRING"),
            QStringLiteral("TEXT"), QStringLiteral("STRING")};
}

} // namespace vesk::PipeTransfer
