#include "audio/AudioDevices.h"

namespace vesk::AudioDevices {

std::vector<Device> inputDevices(vesk::AudioInput& input, QString* error) {
    const vesk::AudioSourceList list = input.sources();
    if (error)
        *error = list.error;
    std::vector<Device> devices;
    for (const vesk::AudioSource& source : list.sources) {
        // A source without an identifier could not be stored and found again, so it is left out.
        if (source.id.isEmpty())
            continue;
        devices.push_back({source.id, source.name.isEmpty() ? source.id : source.name});
    }
    return devices;
}

std::optional<QString> deviceID(vesk::AudioInput& input, const QString& uid) {
    // Neither value names a device, so the server is not asked.
    if (uid.isEmpty() || uid == QLatin1String("system"))
        return std::nullopt;
    for (const vesk::AudioSource& source : input.sources().sources) {
        if (source.id == uid)
            return source.id;
    }
    return std::nullopt;
}

std::optional<QString> recordingInputName(vesk::AudioInput& input, const QString& uid) {
    const std::vector<vesk::AudioSource> sources = input.sources().sources;
    const vesk::AudioSource* chosen = nullptr;
    for (const vesk::AudioSource& source : sources) {
        if (source.id.isEmpty())
            continue;
        if (source.id == uid)
            chosen = &source;
        else if (source.isDefault && !chosen)
            chosen = &source;
    }
    if (!chosen)
        return std::nullopt;
    return chosen->name.isEmpty() ? chosen->id : chosen->name;
}

} // namespace vesk::AudioDevices
