#include "linux/ClipboardPaster.h"

#include "linux/PasteMimeData.h"

#include "linux/PasteClipboard.h"

#include <QMimeData>

namespace vesk {

ClipboardPaster::ClipboardPaster(Scheduler& scheduler, std::unique_ptr<PasteClipboard> clipboard,
                                 QObject* parent)
    : QObject(parent), scheduler_(scheduler), clipboard_(std::move(clipboard)) {
}

ClipboardPaster::~ClipboardPaster() {
    // Leaving with the dictation on the clipboard would lose the user's copy for good.
    if (restorePending())
        restore();
}

QString ClipboardPaster::problem() const {
    return clipboard_->problem();
}

bool ClipboardPaster::stillOurs() const {
    return ours_ && clipboard_->holds(ours_.data());
}

WriteResult ClipboardPaster::paste(const QString& text,
                                   const std::function<WriteResult()>& pressPaste) {
    if (const QString problem = clipboard_->problem(); !problem.isEmpty())
        return WriteResult::failed(problem);

    if (restorePending()) {
        // A paste right after another: the clipboard holds the previous dictation, and the
        // user's copy is the one saved then, unless they copied something since.
        scheduler_.cancel(restoreTask_);
        restoreTask_ = Scheduler::kNoTask;
        if (!stillOurs())
            saved_ = clipboard_->copy();
    } else {
        saved_ = clipboard_->copy();
    }

    auto* data = new PasteMimeData(text);
    data->onServed = [this] {
        if (restorePending())
            scheduleRestore(kAfterServed);
    };
    ours_ = data;
    clipboard_->set(data);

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
    if (stillOurs()) {
        ours_->onServed = nullptr;
        QMimeData* userCopy = saved_ && !saved_->formats().isEmpty() ? saved_.release() : nullptr;
        putBack_ = userCopy;
        clipboard_->set(userCopy);
    }
    saved_.reset();
    ours_.clear();
    emit restored();
}

std::unique_ptr<QMimeData> ClipboardPaster::userCopyServedHere() const {
    if (!putBack_ || !clipboard_->holds(putBack_.data()))
        return nullptr;
    auto copy = std::make_unique<QMimeData>();
    for (const QString& format : putBack_->formats())
        copy->setData(format, putBack_->data(format));
    return copy;
}

} // namespace vesk
