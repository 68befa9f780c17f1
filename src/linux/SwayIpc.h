#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace vesk::SwayIpc {

constexpr quint32 kRunCommand = 0;

// One request to sway over its IPC socket ($SWAYSOCK) and the payload of its answer, in sway's
// framing: the magic "i3-ipc", the payload's length and the message type (both in the machine's
// byte order), then the payload. Nothing when sway is not there or does not answer within a
// second.
std::optional<QByteArray> request(quint32 type, const QByteArray& payload = {});

// Runs `commands` in the running sway, one request each, in order, stopping at the first that
// fails. Empty when sway took them all, else why not, in a few English words for the log.
QString runCommands(const QStringList& commands);

} // namespace vesk::SwayIpc
