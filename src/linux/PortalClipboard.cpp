/*
 * Reads and sets the desktop's clipboard through D-Bus calls to the portal, within the session
 * that RemoteDesktopKeyboard runs. Two signals drive the state: a change of owner updates owner_
 * and formats_ and may drop served_, and a transfer request is answered by writing served_ into a
 * pipe. copy(), set() and holds() call catchUp() before they look at that state, so they judge by
 * what the desktop has already sent. Copying and setting also need a started session with its
 * clipboard enabled.
 */
#include "linux/PortalClipboard.h"

#include "linux/DesktopPortal.h"
#include "linux/PipeTransfer.h"

#include "linux/RemoteDesktopKeyboard.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QMimeData>

#include <unistd.h>

namespace vesk {

namespace {

using namespace DesktopPortal;

const QString kInterface = QStringLiteral("org.freedesktop.portal.Clipboard");

QDBusMessage call(const QString& method, const QList<QVariant>& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(arguments);
    return message;
}

} // namespace

bool PortalClipboard::offered(RemoteDesktopKeyboard& session) {
    // An answer without a number converts to 0, which counts as no clipboard.
    return DesktopPortal::property(session.bus(), kInterface, QStringLiteral("version")).toUInt() >
           0;
}

PortalClipboard::PortalClipboard(RemoteDesktopKeyboard& session, QObject* parent)
    : QObject(parent), session_(session) {
    session_.requestClipboard();
    QDBusConnection& bus = session_.bus();
    bus.connect(kService, kPath, kInterface, QStringLiteral("SelectionOwnerChanged"), this,
                SLOT(onOwnerChanged(QDBusMessage)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("SelectionTransfer"), this,
                SLOT(onTransfer(QDBusMessage)));
}

PortalClipboard::~PortalClipboard() {
    QDBusConnection& bus = session_.bus();
    bus.disconnect(kService, kPath, kInterface, QStringLiteral("SelectionOwnerChanged"), this,
                   SLOT(onOwnerChanged(QDBusMessage)));
    bus.disconnect(kService, kPath, kInterface, QStringLiteral("SelectionTransfer"), this,
                   SLOT(onTransfer(QDBusMessage)));
}

QString PortalClipboard::problem() const {
    // The session's own refusal comes first. Before the session has started there is nothing to
    // complain about, and the result is empty.
    if (session_.refused())
        return session_.problem();
    if (session_.started() && !session_.clipboardEnabled())
        return QStringLiteral("the desktop did not share its clipboard with the remote-control "
                              "session");
    return {};
}

bool PortalClipboard::started() {
    return session_.ensureStarted() && session_.clipboardEnabled();
}

void PortalClipboard::catchUp() const {
    // A call's answer comes after every signal sent before it, and those wait as posted events.
    QDBusMessage ping = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    // The reply is not looked at; only its arrival matters, and the wait for it ends after
    // kCallTimeoutMs.
    session_.bus().call(ping, QDBus::Block, kCallTimeoutMs);
    // Delivers just this object's queued slot calls. They can change owner_, formats_ and served_
    // even though this method is const, so callers must read those fields after it, not before.
    QCoreApplication::sendPostedEvents(const_cast<PortalClipboard*>(this), QEvent::MetaCall);
}

void PortalClipboard::onOwnerChanged(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 ||
        arguments.at(0).value<QDBusObjectPath>().path() != session_.session())
        return;
    const QVariantMap options = qdbus_cast<QVariantMap>(arguments.at(1));
    // A missing option reads as false, so the clipboard then counts as someone else's.
    owner_ = options.value(QStringLiteral("session_is_owner")).toBool();
    if (!owner_) {
        formats_ = options.value(QStringLiteral("mime_types")).toStringList();
        served_.reset();
    }
}

// Another program wants the clipboard in one format. SelectionWriteDone goes out with written
// still false when nothing is served, no descriptor came or the write failed, so the request is
// closed in those cases too.
void PortalClipboard::onTransfer(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    const QString session = session_.session();
    if (arguments.size() < 3 || session.isEmpty() ||
        arguments.at(0).value<QDBusObjectPath>().path() != session)
        return;
    QString format = arguments.at(1).toString();
    const uint serial = arguments.at(2).toUInt();
    const QVariant path = QVariant::fromValue(QDBusObjectPath(session));
    bool written = false;
    if (served_) {
        const QDBusMessage reply = session_.bus().call(
            call(QStringLiteral("SelectionWrite"), {path, serial}), QDBus::Block, kCallTimeoutMs);
        const auto fd = reply.arguments().value(0).value<QDBusUnixFileDescriptor>();
        if (reply.type() == QDBusMessage::ReplyMessage && fd.isValid()) {
            // set() offers aliases that the data itself may lack. A request for
            // "text/plain;charset=utf-8" on data that has only "text/plain" is therefore served
            // from the latter.
            if (!served_->hasFormat(format) && format.startsWith(QLatin1String("text/plain")))
                format = QStringLiteral("text/plain");
            // The reply's descriptor belongs to the QDBusUnixFileDescriptor, so the write uses a
            // duplicate that is closed here. The reply's own goes at the end of the block, before
            // SelectionWriteDone is sent.
            const int out = dup(fd.fileDescriptor());
            // Read through data(): the dictation's own data notes that its text was fetched.
            written = out >= 0 && PipeTransfer::writeAll(out, served_->data(format), kReadPatience);
            if (out >= 0)
                close(out);
        }
    }
    session_.bus().call(call(QStringLiteral("SelectionWriteDone"), {path, serial, written}),
                        QDBus::NoBlock);
}

QByteArray PortalClipboard::receive(const QString& format,
                                    std::chrono::steady_clock::time_point deadline) {
    // The call and the reading after it spend the same deadline, so a slow answer leaves less time
    // for the bytes.
    const QDBusMessage reply = session_.bus().call(
        call(QStringLiteral("SelectionRead"),
             {QVariant::fromValue(QDBusObjectPath(session_.session())), format}),
        QDBus::Block, PipeTransfer::millisecondsLeft(deadline));
    const auto fd = reply.arguments().value(0).value<QDBusUnixFileDescriptor>();
    if (reply.type() != QDBusMessage::ReplyMessage || !fd.isValid())
        return {};
    return PipeTransfer::readUntil(fd.fileDescriptor(), deadline);
}

// The result is never null: without a usable session, or when no format could be read, it is an
// empty QMimeData.
std::unique_ptr<QMimeData> PortalClipboard::copy() {
    auto copy = std::make_unique<QMimeData>();
    if (!started())
        return copy;
    catchUp();
    if (owner_ && served_) {
        // Vesk's own offer is still there: answering a request to ourselves would block.
        for (const QString& format : served_->formats())
            copy->setData(format, served_->data(format));
        return copy;
    }
    // One deadline covers the whole loop: when the first format takes 900 ms of the 1000, the
    // others share the last 100 ms.
    const auto deadline = std::chrono::steady_clock::now() + kReadPatience;
    for (const QString& format : formats_) {
        const QByteArray bytes = receive(format, deadline);
        // A format that cannot be read comes back empty: leave it out rather than offer it empty.
        if (!bytes.isEmpty())
            copy->setData(format, bytes);
    }
    return copy;
}

void PortalClipboard::set(QMimeData* data) {
    // Owned from the first line on, so the data is also freed when the session cannot start.
    std::unique_ptr<QMimeData> owned(data);
    if (!started())
        return;
    // An older change of owner still waiting in the queue would otherwise arrive after the new
    // offer and drop it.
    catchUp();
    QStringList formats = owned ? owned->formats() : QStringList();
    if (formats.contains(QLatin1String("text/plain"))) {
        // The aliases are only announced; the data stays as it was, and onTransfer() maps a
        // request back to "text/plain".
        for (const QString& alias : PipeTransfer::textAliases()) {
            if (!formats.contains(alias))
                formats << alias;
        }
    }
    const QDBusMessage reply =
        session_.bus().call(call(QStringLiteral("SetSelection"),
                                 {QVariant::fromValue(QDBusObjectPath(session_.session())),
                                  QVariantMap{{QStringLiteral("mime_types"), formats}}}),
                            QDBus::Block, kCallTimeoutMs);
    const bool taken = reply.type() == QDBusMessage::ReplyMessage;
    // Tested before the move on the next line empties `owned`. After a failed call nothing is
    // served and the data is freed on return.
    owner_ = taken && owned;
    served_ = taken ? std::move(owned) : nullptr;
}

bool PortalClipboard::holds(const QMimeData* data) const {
    // A copy made meanwhile shows as the desktop naming another owner: hear about it first.
    catchUp();
    // Compares addresses, not contents: equal text in another object does not count.
    return data && owner_ && served_.get() == data;
}

} // namespace vesk
