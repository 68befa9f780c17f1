#pragma once

#include <QString>
#include <memory>

class QMimeData;

namespace vesk {

// The clipboard a paste goes through (see ClipboardPaster): Qt's own on X11, the compositor's
// data-control protocol on a Wayland desktop, where Qt's clipboard works only for the window
// with the keyboard focus. Main thread.
class PasteClipboard {
  public:
    virtual ~PasteClipboard() = default;

    // Why it cannot be used, or empty when it can.
    virtual QString problem() const = 0;
    // Every format of what the clipboard holds now, with its bytes; empty when nothing is there.
    virtual std::unique_ptr<QMimeData> copy() = 0;
    // Puts `data` on the clipboard, which owns it from now on; null empties the clipboard.
    virtual void set(QMimeData* data) = 0;
    // Whether the clipboard still holds `data` of an earlier set(): nobody copied since.
    virtual bool holds(const QMimeData* data) const = 0;
};

} // namespace vesk
