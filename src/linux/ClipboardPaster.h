#pragma once

#include "platform/InsertionBackend.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>

class QMimeData;

namespace vesk {

class PasteClipboard;
class PasteMimeData;

// Pastes through the system clipboard without losing what the user had copied: every format on
// the clipboard is copied first; our text goes on marked as a secret, so that clipboard managers
// leave it out of their history; the user's copy comes back once the focused application has
// fetched our text (or after a generous delay when it never asks), and only if the clipboard
// still holds our text, so that something the user copied meanwhile is kept. The clipboard
// itself is `clipboard`: Qt's on X11 (which needs a QGuiApplication), the compositor's
// data-control on Wayland. Main thread.
class ClipboardPaster : public QObject {
    Q_OBJECT
  public:
    // After the pasting application fetched the text: room for a second request (some ask for
    // the list of formats and the text one after the other).
    static constexpr std::chrono::milliseconds kAfterServed{150};
    // When no application fetched the text: restoring any earlier made a slow application paste
    // the user's old clipboard instead of the dictation.
    static constexpr std::chrono::milliseconds kUnserved{2000};

    ClipboardPaster(Scheduler& scheduler, std::unique_ptr<PasteClipboard> clipboard,
                    QObject* parent = nullptr);
    ~ClipboardPaster() override;

    // Puts `text` on the clipboard and calls `pressPaste` to send the paste shortcut. When the
    // shortcut cannot be sent, the user's clipboard is put back at once.
    WriteResult paste(const QString& text, const std::function<WriteResult()>& pressPaste);

    // Why pasting cannot work here, or empty when it can.
    QString problem() const;

    // A restore of the user's clipboard is still to come.
    bool restorePending() const { return restoreTask_ != Scheduler::kNoTask; }

    // What the user had copied, as it was put back, while this process still serves it (nobody
    // copied since): a process about to end hands it to a keeper (ClipboardKeeper).
    std::unique_ptr<QMimeData> userCopyServedHere() const;

  signals:
    // The user's clipboard was put back, or left alone because they copied something new.
    void restored();

  private:
    void scheduleRestore(std::chrono::milliseconds delay);
    void restore();
    bool stillOurs() const;

    Scheduler& scheduler_;
    std::unique_ptr<PasteClipboard> clipboard_;
    // What the user had on the clipboard, until it is put back.
    std::unique_ptr<QMimeData> saved_;
    // Our text while it is on the clipboard (the clipboard owns it).
    QPointer<PasteMimeData> ours_;
    // The user's copy once put back (the clipboard owns it).
    QPointer<QMimeData> putBack_;
    Scheduler::TaskId restoreTask_ = Scheduler::kNoTask;
};

} // namespace vesk
