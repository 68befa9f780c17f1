#pragma once

#include "platform/InsertionBackend.h"

namespace vesk {

// Stands in for the Linux insertion backend (accessibility, typing, clipboard) until it is
// built: the focus is unknown and every way of writing reports that it is not available yet.
class UnavailableInsertionBackend final : public InsertionBackend {
  public:
    std::optional<FocusedWindow> focusedWindow() override { return std::nullopt; }
    WriteResult writeViaAccessibility(const QString&) override { return notYet(); }
    WriteResult type(const QString&) override { return notYet(); }
    WriteResult paste(const QString&) override { return notYet(); }

  private:
    static WriteResult notYet() {
        return WriteResult::failed(QStringLiteral("not available in this build yet"));
    }
};

} // namespace vesk
