#pragma once

#include <QSet>

#include <cstdint>
#include <memory>

struct wl_keyboard;
struct xkb_context;
struct xkb_keymap;

namespace vesk {

class WaylandSeat;

// The user's keyboard layout as the compositor hands it to every client: which key symbols it
// has keys for. A desktop that types key symbols for others (its RemoteDesktop portal) finds
// them in the active layout only, and drops the others. The compositor says which of the
// layouts is active to the focused window only: until Vesk's own window had the focus, the
// first is taken. A new layout the user picks arrives on its own (events are dispatched by the
// seat). Main thread.
class WaylandLayout {
  public:
    explicit WaylandLayout(WaylandSeat& seat);
    ~WaylandLayout();
    WaylandLayout(const WaylandLayout&) = delete;
    WaylandLayout& operator=(const WaylandLayout&) = delete;

    // The compositor has sent a layout.
    bool known() const { return keymap_ != nullptr; }
    // The active layout has a key for `keysym`, on any shift level.
    bool has(uint32_t keysym) const { return keysyms_.contains(keysym); }

  private:
    struct Listener;
    void readKeymap(int fd, uint32_t size);
    void useLayout(uint32_t layout);

    WaylandSeat& seat_;
    wl_keyboard* keyboard_ = nullptr;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    uint32_t layout_ = 0;
    QSet<uint32_t> keysyms_;
};

} // namespace vesk
