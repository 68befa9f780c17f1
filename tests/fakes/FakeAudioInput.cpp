/*
 * Plays an audio server from plain fields: open() picks a device from the list and returns a
 * capture that registers itself as the current one, and deliver() and the unplug functions reach
 * its callbacks through that pointer. Changes to the devices made through plug(), unplug(sourceId)
 * and setDefault() also run the watchers, on the calling thread. Captures and watches refer back
 * to the input, so it must outlive them.
 */
#include "fakes/FakeAudioInput.h"

namespace vesk {

class FakeAudioCapture final : public AudioCapture {
  public:
    FakeAudioCapture(FakeAudioInput& input, QString source, AudioFormat device, AudioFormat stream,
                     CaptureCallbacks callbacks)
        : input_(input), source_(std::move(source)), device_(device), stream_(stream),
          callbacks_(std::move(callbacks)) {
        // The newest capture takes over as current, even while an older one still exists.
        input_.current_ = this;
    }
    ~FakeAudioCapture() override {
        // An older capture destroyed after a newer one was opened must not clear the newer one's
        // registration.
        if (input_.current_ == this)
            input_.current_ = nullptr;
    }
    AudioFormat deviceFormat() const override { return device_; }
    AudioFormat streamFormat() const override { return stream_; }
    bool start(QString* error) override {
        if (!input_.startError.isEmpty()) {
            *error = input_.startError;
            return false;
        }
        running_ = true;
        return true;
    }
    void stop() override { running_ = false; }

    FakeAudioInput& input_;
    QString source_;
    AudioFormat device_, stream_;
    CaptureCallbacks callbacks_;
    bool running_ = false;
};

AudioSourceList FakeAudioInput::sources() {
    AudioSourceList list;
    list.error = error;
    if (error.isEmpty()) {
        for (const Device& device : devices)
            list.sources.push_back(device.source);
    }
    return list;
}

AudioInput::OpenResult FakeAudioInput::open(const QString& sourceId, int,
                                            CaptureCallbacks callbacks) {
    openedSources << sourceId;
    if (!error.isEmpty())
        return {nullptr, OpenError::failed, error};
    const Device* chosen = nullptr;
    for (const Device& device : devices) {
        // An empty id asks for the default device. The loop runs to the end, so the last match
        // wins.
        if (sourceId.isEmpty() ? device.source.isDefault : device.source.id == sourceId)
            chosen = &device;
    }
    if (!chosen)
        return {nullptr, OpenError::noDevice, {}};
    AudioFormat stream = chosen->format;
    // Only the stream format changes: a 48000 Hz device gives a 24000 Hz stream while
    // deviceFormat() still says 48000. Opens that find no device do not use up the count.
    if (unstableOpens > 0) {
        --unstableOpens;
        stream.sampleRate /= 2;
    }
    return {std::make_unique<FakeAudioCapture>(*this, chosen->source.id, chosen->format, stream,
                                               std::move(callbacks)),
            OpenError::none,
            {}};
}

bool FakeAudioInput::isCapturing() const {
    return current_ && current_->running_;
}

bool FakeAudioInput::deliver(const std::vector<std::int16_t>& samples) {
    if (!isCapturing())
        return false;
    current_->callbacks_.onBuffer(samples, current_->stream_);
    return true;
}

void FakeAudioInput::unplug() {
    // The capture stays registered and running after this call; stopping it is left to whoever
    // holds it.
    if (current_ && current_->callbacks_.onDeviceGone)
        current_->callbacks_.onDeviceGone();
}

class FakeSourceWatch final : public AudioSourceWatch {
  public:
    FakeSourceWatch(FakeAudioInput& input, int id) : input_(input), id_(id) {}
    ~FakeSourceWatch() override { input_.watchers_.erase(id_); }

  private:
    FakeAudioInput& input_;
    int id_;
};

std::unique_ptr<AudioSourceWatch> FakeAudioInput::watchSources(std::function<void()> onChange) {
    // Ids only count up, so closing a watch erases its own entry and no later one.
    const int id = ++lastWatch_;
    watchers_.emplace(id, std::move(onChange));
    return std::make_unique<FakeSourceWatch>(*this, id);
}

void FakeAudioInput::notifyWatchers() {
    // The callbacks run while the map is walked, so a callback must not close its own watch.
    for (const auto& [id, onChange] : watchers_)
        onChange();
}

void FakeAudioInput::plug(Device device) {
    devices.push_back(std::move(device));
    notifyWatchers();
}

void FakeAudioInput::unplug(const QString& sourceId) {
    // The device leaves the list before anyone is told, so a callback that calls sources() no
    // longer finds it.
    std::erase_if(devices, [&sourceId](const Device& d) { return d.source.id == sourceId; });
    if (current_ && current_->source_ == sourceId && current_->callbacks_.onDeviceGone)
        current_->callbacks_.onDeviceGone();
    notifyWatchers();
}

void FakeAudioInput::setDefault(const QString& sourceId) {
    // An id that matches no device clears every default flag, and open() with an empty id then
    // answers noDevice.
    for (Device& device : devices)
        device.source.isDefault = device.source.id == sourceId;
    notifyWatchers();
}

QString FakeAudioInput::capturingSource() const {
    return current_ ? current_->source_ : QString();
}

} // namespace vesk
