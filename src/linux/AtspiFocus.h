#pragma once

#include <QtGlobal>

typedef struct _AtspiAccessible AtspiAccessible;
typedef struct _AtspiEventListener AtspiEventListener;
typedef struct _AtspiEvent AtspiEvent;

namespace vesk {

// Knows which accessible object has the keyboard focus. It listens to the focus events of the
// accessibility bus, so that finding the focused field costs one question to its application;
// when no event named it (Vesk just started, the application sent none), it walks the
// application's tree. Main thread; the events arrive through the GLib main loop that Qt runs.
class AtspiFocus {
  public:
    // Connects to the accessibility bus and starts listening.
    AtspiFocus();
    ~AtspiFocus();
    AtspiFocus(const AtspiFocus&) = delete;
    AtspiFocus& operator=(const AtspiFocus&) = delete;

    // The focused object in the application of process `pid` (any application but Vesk when
    // `pid` is 0), as a new reference the caller drops; null when none has the focus.
    AtspiAccessible* focusedObject(qint64 pid);

    // A tree larger than this many objects is not searched further (a browser's page can hold
    // hundreds of thousands).
    static constexpr int kWalkLimit = 5000;

  private:
    static void onFocusEvent(AtspiEvent* event, void* self);
    AtspiAccessible* walk(qint64 pid);

    AtspiEventListener* listener_ = nullptr;
    AtspiAccessible* last_ = nullptr;
};

} // namespace vesk
