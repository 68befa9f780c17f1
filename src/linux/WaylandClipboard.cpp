/*
 * Reads and sets the clipboard through a data-control device, driven by events that arrive when
 * the Wayland connection is dispatched. For another program's copy, onDataOffer records an offer,
 * onOffer collects its formats and onSelection makes it current; copy() then fetches each format
 * through a pipe. For Vesk's own data, set() announces a source and onSend answers requests from
 * served_ until onCancelled or the next set() drops it. The methods make a roundtrip first where
 * they need the latest state.
 */
#include "linux/WaylandClipboard.h"

#include "linux/PipeTransfer.h"
#include "linux/WaylandSeat.h"

#include <QMimeData>

#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <fcntl.h>
#include <unistd.h>

namespace vesk {

namespace {

// Names X programs use for plain text, which Wayland programs ask for too (through XWayland
// and by habit): all served with the text.
bool isTextAlias(const QString& format) {
    return PipeTransfer::textAliases().contains(format);
}

} // namespace

WaylandClipboard::WaylandClipboard(WaylandSeat& seat, QObject* parent)
    : QObject(parent), seat_(seat) {
    // Without data-control device_ stays null: problem() then gives the reason and set() does
    // nothing.
    if (!seat_.connected() || !seat_.dataControl())
        return;
    // Static because libwayland keeps the pointer to the listener, not a copy of it.
    static const zwlr_data_control_device_v1_listener listener = {
        &WaylandClipboard::onDataOffer, &WaylandClipboard::onSelection,
        &WaylandClipboard::onFinished, &WaylandClipboard::onPrimarySelection};
    device_ = zwlr_data_control_manager_v1_get_data_device(seat_.dataControl(), seat_.seat());
    zwlr_data_control_device_v1_add_listener(device_, &listener, this);
    // The current selection arrives right after binding.
    seat_.roundtrip();
}

WaylandClipboard::~WaylandClipboard() {
    // Destroying the proxies also ends their events, which carry a pointer to this object. The
    // current selection is still in offers_, so the loop covers it and it must not be destroyed a
    // second time.
    dropSource();
    for (auto offer = offers_.begin(); offer != offers_.end(); ++offer)
        zwlr_data_control_offer_v1_destroy(offer.key());
    if (device_)
        zwlr_data_control_device_v1_destroy(device_);
    // The destroy requests are only queued until now.
    seat_.flush();
}

QString WaylandClipboard::problem() const {
    if (!seat_.connected())
        return seat_.problem();
    if (!device_)
        return QStringLiteral("this Wayland desktop lets no background program use the "
                              "clipboard (it offers no data-control)");
    return {};
}

void WaylandClipboard::onDataOffer(void* data, zwlr_data_control_device_v1*,
                                   zwlr_data_control_offer_v1* offer) {
    static const zwlr_data_control_offer_v1_listener listener = {&WaylandClipboard::onOffer};
    auto* self = static_cast<WaylandClipboard*>(data);
    self->offers_.insert(offer, {});
    // The listener has to be in place before this handler returns: the events naming the offer's
    // formats follow directly.
    zwlr_data_control_offer_v1_add_listener(offer, &listener, self);
}

void WaylandClipboard::onOffer(void* data, zwlr_data_control_offer_v1* offer,
                               const char* mimeType) {
    auto* self = static_cast<WaylandClipboard*>(data);
    self->offers_[offer].append(QString::fromUtf8(mimeType));
}

void WaylandClipboard::onSelection(void* data, zwlr_data_control_device_v1*,
                                   zwlr_data_control_offer_v1* offer) {
    auto* self = static_cast<WaylandClipboard*>(data);
    // The previous offer is dead once a new selection is announced. A null offer means the
    // clipboard is empty and just clears selection_; the same offer announced again must survive.
    if (self->selection_ && self->selection_ != offer) {
        self->offers_.remove(self->selection_);
        zwlr_data_control_offer_v1_destroy(self->selection_);
    }
    self->selection_ = offer;
}

void WaylandClipboard::onPrimarySelection(void* data, zwlr_data_control_device_v1*,
                                          zwlr_data_control_offer_v1* offer) {
    // Not asked for (version 1 is bound); an offer that comes anyway is not kept.
    auto* self = static_cast<WaylandClipboard*>(data);
    if (offer) {
        // onDataOffer has already listed it, so the entry goes along with the proxy.
        self->offers_.remove(offer);
        zwlr_data_control_offer_v1_destroy(offer);
    }
}

void WaylandClipboard::onFinished(void* data, zwlr_data_control_device_v1* device) {
    auto* self = static_cast<WaylandClipboard*>(data);
    zwlr_data_control_device_v1_destroy(device);
    self->device_ = nullptr;
}

void WaylandClipboard::onSend(void* data, zwlr_data_control_source_v1*, const char* mimeType,
                              int fd) {
    auto* self = static_cast<WaylandClipboard*>(data);
    QString format = QString::fromUtf8(mimeType);
    if (self->served_) {
        // set() also announces aliases the data does not have itself; a request for one of those
        // gets the bytes of text/plain.
        if (isTextAlias(format) && !self->served_->hasFormat(format))
            format = QStringLiteral("text/plain");
        // Read through data(): the dictation's own data notes that its text was fetched.
        PipeTransfer::writeAll(fd, self->served_->data(format), kReadPatience);
    }
    // Closed even when nothing was served: the reader waits for the end of the pipe.
    close(fd);
}

void WaylandClipboard::onCancelled(void* data, zwlr_data_control_source_v1* source) {
    auto* self = static_cast<WaylandClipboard*>(data);
    if (source == self->source_)
        self->dropSource();
    else
        zwlr_data_control_source_v1_destroy(source);
}

// Resets the source and its data together, so that source_ and served_ are either both set or both
// empty.
void WaylandClipboard::dropSource() {
    if (source_)
        zwlr_data_control_source_v1_destroy(source_);
    source_ = nullptr;
    served_.reset();
}

QByteArray WaylandClipboard::receive(const QString& mimeType,
                                     std::chrono::steady_clock::time_point deadline) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {};
    zwlr_data_control_offer_v1_receive(selection_, mimeType.toUtf8().constData(), fds[1]);
    // The request must leave before the wait below, or the other program would never hear of it.
    seat_.flush();
    // The end of the data shows only when every write end is closed, this one included.
    close(fds[1]);
    const QByteArray bytes = PipeTransfer::readUntil(fds[0], deadline);
    close(fds[0]);
    return bytes;
}

// Never returns null: an empty clipboard gives a QMimeData without formats.
std::unique_ptr<QMimeData> WaylandClipboard::copy() {
    auto copy = std::make_unique<QMimeData>();
    // Catch up with what was copied since the last look.
    seat_.roundtrip();
    if (source_ && served_) {
        // Vesk's own offer is still there: answering a request to ourselves would block.
        for (const QString& format : served_->formats())
            copy->setData(format, served_->data(format));
        return copy;
    }
    if (!selection_)
        return copy;
    // One deadline for all formats together: if the first takes 700 ms, the others share the
    // remaining 300.
    const auto deadline = std::chrono::steady_clock::now() + kReadPatience;
    for (const QString& format : offers_.value(selection_)) {
        const QByteArray bytes = receive(format, deadline);
        // A format that cannot be read comes back empty: leave it out rather than offer it empty.
        if (!bytes.isEmpty())
            copy->setData(format, bytes);
    }
    return copy;
}

void WaylandClipboard::set(QMimeData* data) {
    // Takes ownership at once, so the data is freed on the early return as well.
    std::unique_ptr<QMimeData> owned(data);
    if (!device_)
        return;
    static const zwlr_data_control_source_v1_listener listener = {&WaylandClipboard::onSend,
                                                                  &WaylandClipboard::onCancelled};
    zwlr_data_control_source_v1* source = nullptr;
    // Null data leaves source null, and setting a null selection empties the clipboard.
    if (owned) {
        source = zwlr_data_control_manager_v1_create_data_source(seat_.dataControl());
        zwlr_data_control_source_v1_add_listener(source, &listener, this);
        const QStringList formats = owned->formats();
        for (const QString& format : formats)
            zwlr_data_control_source_v1_offer(source, format.toUtf8().constData());
        // Aliases are announced only beside text/plain, the format onSend falls back to. All
        // formats must be offered before set_selection; the protocol forbids adding them later.
        if (formats.contains(QLatin1String("text/plain"))) {
            for (const QString& alias : PipeTransfer::textAliases()) {
                if (!formats.contains(alias))
                    zwlr_data_control_source_v1_offer(source, alias.toUtf8().constData());
            }
        }
    }
    zwlr_data_control_device_v1_set_selection(device_, source);
    // The old source goes only after the new one has replaced it, so the clipboard is not emptied
    // in between. dropSource() also resets served_, so both members are filled after it.
    dropSource();
    source_ = source;
    served_ = std::move(owned);
    seat_.roundtrip();
}

bool WaylandClipboard::holds(const QMimeData* data) const {
    // A copy made meanwhile shows as our offer cancelled: hear about it first. Nothing is held
    // on a connection that broke.
    if (!seat_.roundtrip())
        return false;
    // Compares addresses, not contents: equal data in another object does not count, nor does
    // null.
    return data && source_ && served_.get() == data;
}

} // namespace vesk
