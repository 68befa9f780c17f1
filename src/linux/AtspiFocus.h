#pragma once

#include "linux/AtspiAccessible.h"
#include "linux/AtspiBus.h"

#include <QtGlobal>

#include <optional>

namespace vesk {

// Knows which accessible object has the keyboard focus. It listens to the focus events of the
// accessibility bus, so that finding the focused field costs one question to its application;
// when no event named it (Vesk just started, the bus was started again, the application sent
// none), it walks the application's tree. Main thread.
class AtspiFocus {
  public:
    // Connects to the accessibility bus and starts listening.
    AtspiFocus();
    AtspiFocus(const AtspiFocus&) = delete;
    AtspiFocus& operator=(const AtspiFocus&) = delete;

    // The focused object in the application of process `pid` (any application but Vesk when
    // `pid` is 0); none when no object there has the focus.
    std::optional<AtspiAccessible> focusedObject(qint64 pid);

    // A tree larger than this many objects is not searched further (a browser's page can hold
    // hundreds of thousands).
    static constexpr int kWalkLimit = 5000;

  private:
    void focusChanged(const AtspiAddress& object, bool focused);
    std::optional<AtspiAccessible> walk(qint64 pid);

    AtspiBus bus_;
    // The object the last focus event named, on the bus of that generation.
    std::optional<AtspiAddress> last_;
    std::uint64_t lastGeneration_ = 0;
};

} // namespace vesk
