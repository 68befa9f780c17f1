#pragma once

#include "platform/AudioInput.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

// Which input devices can record, and whether a stored device identifier names one of them.
// A device identifier is the audio server's source name; the stored value "system" stands for
// the server's default input and is never a device of this list.
namespace vesk::AudioDevices {

struct Device {
    QString id;   // stable across launches
    QString name; // the identifier when the device reports no name
    friend bool operator==(const Device&, const Device&) = default;
};

inline size_t qHash(const Device& device, size_t seed = 0) {
    return qHashMulti(seed, device.id, device.name);
}

// Input devices in the server's order, asked afresh on every call; empty when the server
// cannot be asked, and then `error` (when given) says why.
std::vector<Device> inputDevices(vesk::AudioInput& input, QString* error = nullptr);

// The identifier of the present input device `uid`, or nothing ("system", "", a device that is
// unplugged or a monitor of an output).
std::optional<QString> deviceID(vesk::AudioInput& input, const QString& uid);

// The name of the input a recording opens with `uid` stored: that device while it is present,
// else the server's default input; nothing when there is neither (or the server cannot be asked).
std::optional<QString> recordingInputName(vesk::AudioInput& input, const QString& uid);

} // namespace vesk::AudioDevices
