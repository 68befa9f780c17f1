#include "linux/PulseAudioInput.h"

#include "linux/PulseAudioCapture.h"
#include "linux/PulseLoopLock.h"

#include <QCoreApplication>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <utility>

namespace vesk {

namespace {

// Waits (loop locked) until `op` is done; every callback of ours signals the loop, and a
// failing context cancels its operations, so this cannot hang on a dead server.
void waitFor(pa_threaded_mainloop* loop, pa_operation* op) {
    if (!op)
        return;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(loop);
    pa_operation_unref(op);
}

// Shown in the status line when the microphone cannot start.
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(PulseAudioInput)
};

QString errorText(pa_context* context) {
    return QString::fromUtf8(pa_strerror(pa_context_errno(context)));
}

struct Query {
    pa_threaded_mainloop* loop;
    std::vector<AudioSource> sources;
    QString defaultName;
    bool found = false;
    bool isMonitor = false;
    AudioFormat format;
};

} // namespace

// Removes its callback from the input; the loop's lock makes sure no call is under way then.
class PulseAudioInput::Watch final : public AudioSourceWatch {
  public:
    Watch(PulseAudioInput& input, std::uint64_t id) : input_(input), id_(id) {}
    ~Watch() override { input_.removeWatch(id_); }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

  private:
    PulseAudioInput& input_;
    std::uint64_t id_;
};

PulseAudioInput::PulseAudioInput() : mainloop_(pa_threaded_mainloop_new()) {
    pa_threaded_mainloop_set_name(mainloop_, "vesk-audio");
    pa_threaded_mainloop_start(mainloop_);
}

PulseAudioInput::~PulseAudioInput() {
    {
        PulseLoopLock lock(mainloop_);
        if (context_) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
            context_ = nullptr;
        }
    }
    pa_threaded_mainloop_stop(mainloop_);
    pa_threaded_mainloop_free(mainloop_);
}

QString PulseAudioInput::connectLocked() {
    if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY)
        return {};
    if (context_) { // the server went away since the last call: start over
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    context_ = pa_context_new(pa_threaded_mainloop_get_api(mainloop_), "Vesk");
    contextReady_ = false;
    if (!context_)
        return Texts::tr("Could not reach the audio server.");
    pa_context_set_state_callback(
        context_,
        [](pa_context* context, void* self) {
            auto* input = static_cast<PulseAudioInput*>(self);
            pa_threaded_mainloop_signal(input->mainloop_, 0);
            // The server went away: the watches learn that the list is gone with it. A failed
            // attempt to connect is only the caller's to report: a watch that read the list
            // again on it would try again at once, and fail again, without end.
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY)
                input->contextReady_ = true;
            else if (state == PA_CONTEXT_FAILED && std::exchange(input->contextReady_, false))
                input->notifyWatchersLocked();
        },
        this);
    // No autospawn: a command-line check must report a missing server, not start one.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return Texts::tr("Could not reach the audio server: %1.").arg(errorText(context_));
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) {
            if (!watchers_.empty())
                subscribeLocked(true);
            return {};
        }
        if (!PA_CONTEXT_IS_GOOD(state))
            return Texts::tr("Could not reach the audio server: %1.").arg(errorText(context_));
        pa_threaded_mainloop_wait(mainloop_);
    }
}

QString PulseAudioInput::defaultSourceLocked() {
    Query query{mainloop_};
    waitFor(mainloop_, pa_context_get_server_info(
                           context_,
                           [](pa_context*, const pa_server_info* info, void* data) {
                               auto* q = static_cast<Query*>(data);
                               if (info && info->default_source_name)
                                   q->defaultName = QString::fromUtf8(info->default_source_name);
                               pa_threaded_mainloop_signal(q->loop, 0);
                           },
                           &query));
    return query.defaultName;
}

std::unique_ptr<AudioSourceWatch> PulseAudioInput::watchSources(std::function<void()> onChange) {
    PulseLoopLock lock(mainloop_);
    const std::uint64_t id = ++lastWatch_;
    watchers_.emplace(id, std::move(onChange));
    // A server that cannot be reached now is subscribed to when a later call connects.
    if (connectLocked().isEmpty())
        subscribeLocked(true);
    return std::make_unique<Watch>(*this, id);
}

void PulseAudioInput::removeWatch(std::uint64_t id) {
    PulseLoopLock lock(mainloop_);
    watchers_.erase(id);
    if (watchers_.empty())
        subscribeLocked(false);
}

void PulseAudioInput::subscribeLocked(bool wanted) {
    if (!context_ || pa_context_get_state(context_) != PA_CONTEXT_READY)
        return;
    if (wanted) {
        pa_context_set_subscribe_callback(
            context_,
            [](pa_context*, pa_subscription_event_type_t event, uint32_t, void* self) {
                const auto facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
                const auto type = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
                // A source's own changes (volume, mute, a stream starting on it) leave the list
                // as it is; the server's changes include its default source.
                if (facility == PA_SUBSCRIPTION_EVENT_SOURCE &&
                    type == PA_SUBSCRIPTION_EVENT_CHANGE)
                    return;
                static_cast<PulseAudioInput*>(self)->notifyWatchersLocked();
            },
            this);
    } else {
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    }
    const auto mask = wanted ? static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE |
                                                                   PA_SUBSCRIPTION_MASK_SERVER)
                             : PA_SUBSCRIPTION_MASK_NULL;
    if (pa_operation* op = pa_context_subscribe(context_, mask, nullptr, nullptr))
        pa_operation_unref(op);
}

void PulseAudioInput::notifyWatchersLocked() {
    for (const auto& [id, onChange] : watchers_)
        onChange();
}

AudioSourceList PulseAudioInput::sources() {
    PulseLoopLock lock(mainloop_);
    AudioSourceList list;
    list.error = connectLocked();
    if (!list.error.isEmpty())
        return list;
    Query query{mainloop_};
    query.defaultName = defaultSourceLocked();
    waitFor(mainloop_, pa_context_get_source_info_list(
                           context_,
                           [](pa_context*, const pa_source_info* info, int eol, void* data) {
                               auto* q = static_cast<Query*>(data);
                               // Monitors record what an output plays, not a microphone.
                               if (!eol && info && info->monitor_of_sink == PA_INVALID_INDEX) {
                                   const QString id = QString::fromUtf8(info->name);
                                   q->sources.push_back({id, QString::fromUtf8(info->description),
                                                         id == q->defaultName});
                               }
                               if (eol)
                                   pa_threaded_mainloop_signal(q->loop, 0);
                           },
                           &query));
    if (pa_context_get_state(context_) != PA_CONTEXT_READY)
        list.error = Texts::tr("The audio server went away: %1.").arg(errorText(context_));
    list.sources = std::move(query.sources);
    return list;
}

AudioInput::OpenResult PulseAudioInput::open(const QString& sourceId, int framesPerBuffer,
                                             CaptureCallbacks callbacks) {
    PulseLoopLock lock(mainloop_);
    if (const QString error = connectLocked(); !error.isEmpty())
        return {nullptr, OpenError::failed, error};

    const QString name = sourceId.isEmpty() ? defaultSourceLocked() : sourceId;
    if (name.isEmpty())
        return {nullptr, OpenError::noDevice, {}};
    Query query{mainloop_};
    const QByteArray nameUtf8 = name.toUtf8();
    waitFor(mainloop_, pa_context_get_source_info_by_name(
                           context_, nameUtf8.constData(),
                           [](pa_context*, const pa_source_info* info, int eol, void* data) {
                               auto* q = static_cast<Query*>(data);
                               if (!eol && info) {
                                   q->found = true;
                                   q->isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
                                   q->format = {static_cast<int>(info->sample_spec.rate),
                                                info->sample_spec.channels};
                               }
                               if (eol)
                                   pa_threaded_mainloop_signal(q->loop, 0);
                           },
                           &query));
    if (!query.found || query.isMonitor || !query.format.isUsable())
        return {nullptr, OpenError::noDevice, {}};

    // Signed 16-bit in the device's own rate and channel count: FIX_RATE and FIX_CHANNELS make
    // the server take those from the source instead of converting to what we ask.
    const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<uint32_t>(query.format.sampleRate),
                              static_cast<uint8_t>(query.format.channels)};
    pa_stream* stream = pa_stream_new(context_, "Dictation", &spec, nullptr);
    if (!stream)
        return {nullptr, OpenError::failed, errorText(context_)};
    pa_stream_set_state_callback(
        stream,
        [](pa_stream*, void* loop) {
            pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
        },
        mainloop_);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(framesPerBuffer) * pa_frame_size(&spec);
    // DONT_MOVE: when the source goes away the server ends the stream instead of moving it to
    // another microphone, so the recording keeps what it captured and nothing from elsewhere.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_FIX_RATE |
                                                      PA_STREAM_FIX_CHANNELS | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(stream, nameUtf8.constData(), &attr, flags) < 0) {
        const int error = pa_context_errno(context_);
        pa_stream_unref(stream);
        return {nullptr, error == PA_ERR_NOENTITY ? OpenError::noDevice : OpenError::failed,
                QString::fromUtf8(pa_strerror(error))};
    }
    pa_stream_state_t state;
    while ((state = pa_stream_get_state(stream)) == PA_STREAM_CREATING)
        pa_threaded_mainloop_wait(mainloop_);
    if (state != PA_STREAM_READY) {
        const int error = pa_context_errno(context_);
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_unref(stream);
        // The source vanished between the look-up and the connection.
        return {nullptr, error == PA_ERR_NOENTITY ? OpenError::noDevice : OpenError::failed,
                QString::fromUtf8(pa_strerror(error))};
    }
    return {std::make_unique<PulseAudioCapture>(mainloop_, stream, query.format, framesPerBuffer,
                                                std::move(callbacks)),
            OpenError::none,
            {}};
}

} // namespace vesk
