#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

namespace vesk::SwayIpc {

constexpr quint32 kRunCommand = 0;

// One request to sway over its IPC socket ($SWAYSOCK) and the payload of its answer, in sway's
// framing: the magic "i3-ipc", the payload's length and the message type (both in the machine's
// byte order), then the payload. Nothing when sway is not there or does not answer within a
// second.
std::optional<QByteArray> request(quint32 type, const QByteArray& payload = {});

} // namespace vesk::SwayIpc
