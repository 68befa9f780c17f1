#include "linux/ClipboardPaster.h"

#include "linux/PasteMimeData.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace vesk {

namespace {

QClipboard* systemClipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

// Names the X selection protocol itself answers; Qt lists them among another owner's formats.
constexpr const char* kSelectionProtocol[] = {"TARGETS",          "MULTIPLE",       "TIMESTAMP",
                                              "SAVE_TARGETS",     "DELETE",         "INCR",
                                              "INSERT_SELECTION", "INSERT_PROPERTY"};

bool isSelectionProtocol(const QString& format) {
    for (const char* target : kSelectionProtocol) {
        if (format == QLatin1String(target))
            return true;
    }
    return false;
}

// Every format of `data` with its bytes.
std::unique_ptr<QMimeData> copyOf(const QMimeData* data) {
    auto copy = std::make_unique<QMimeData>();
    if (!data)
        return copy;
    for (const QString& format : data->formats()) {
        if (isSelectionProtocol(format))
            continue;
        const QByteArray bytes = data->data(format);
        // A format that cannot be read comes back empty: leave it out rather than offer it empty.
        if (!bytes.isEmpty())
            copy->setData(format, bytes);
    }
    return copy;
}

} // namespace

ClipboardPaster::ClipboardPaster(Scheduler& scheduler, QObject* parent)
    : QObject(parent), scheduler_(scheduler) {
}

ClipboardPaster::~ClipboardPaster() {
    // Leaving with the dictation on the clipboard would lose the user's copy for good.
    if (restorePending())
        restore();
}

bool ClipboardPaster::stillOurs() const {
    QClipboard* clipboard = systemClipboard();
    return ours_ && clipboard && clipboard->ownsClipboard() &&
           clipboard->mimeData(QClipboard::Clipboard) == ours_.data();
}

WriteResult ClipboardPaster::paste(const QString& text,
                                   const std::function<WriteResult()>& pressPaste) {
    QClipboard* clipboard = systemClipboard();
    if (!clipboard)
        return WriteResult::failed(QStringLiteral("no clipboard: Vesk runs without a display"));

    if (restorePending()) {
        // A paste right after another: the clipboard holds the previous dictation, and the
        // user's copy is the one saved then, unless they copied something since.
        scheduler_.cancel(restoreTask_);
        restoreTask_ = Scheduler::kNoTask;
        if (!stillOurs())
            saved_ = copyOf(clipboard->mimeData(QClipboard::Clipboard));
    } else {
        saved_ = copyOf(clipboard->mimeData(QClipboard::Clipboard));
    }

    auto* data = new PasteMimeData(text);
    data->onServed = [this] {
        if (restorePending())
            scheduleRestore(kAfterServed);
    };
    ours_ = data;
    clipboard->setMimeData(data, QClipboard::Clipboard);

    const WriteResult pressed = pressPaste ? pressPaste() : WriteResult::failed("no paste key");
    if (!pressed.written) {
        // Nothing will fetch the text: the user's copy goes back at once.
        restore();
        return pressed;
    }
    scheduleRestore(kUnserved);
    return WriteResult::done();
}

void ClipboardPaster::scheduleRestore(std::chrono::milliseconds delay) {
    scheduler_.cancel(restoreTask_);
    restoreTask_ = scheduler_.schedule(
        delay, [this] { restore(); }, this);
}

void ClipboardPaster::restore() {
    scheduler_.cancel(restoreTask_);
    restoreTask_ = Scheduler::kNoTask;
    QClipboard* clipboard = systemClipboard();
    if (clipboard && stillOurs()) {
        ours_->onServed = nullptr;
        if (saved_ && !saved_->formats().isEmpty())
            clipboard->setMimeData(saved_.release(), QClipboard::Clipboard);
        else
            clipboard->clear(QClipboard::Clipboard);
    }
    saved_.reset();
    ours_.clear();
    emit restored();
}

} // namespace vesk
