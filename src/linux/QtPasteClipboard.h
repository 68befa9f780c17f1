#pragma once

#include "linux/PasteClipboard.h"

namespace vesk {

// The clipboard through QClipboard: on X11, where any client may own and read the selection.
// Needs a QGuiApplication.
class QtPasteClipboard final : public PasteClipboard {
  public:
    QString problem() const override;
    std::unique_ptr<QMimeData> copy() override;
    void set(QMimeData* data) override;
    bool holds(const QMimeData* data) const override;
};

} // namespace vesk
