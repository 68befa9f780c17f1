#pragma once

#include "platform/InsertionBackend.h"

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <vector>

struct zwp_virtual_keyboard_v1;

namespace vesk {

class WaylandSeat;
class WaylandKeymap;

// Synthesized key presses through a virtual keyboard of the compositor (the wlroots protocol
// zwp_virtual_keyboard_v1, offered by sway, Hyprland and other wlroots desktops), sent to
// whichever window has the keyboard focus. The keyboard brings a layout of its own made for
// the text (WaylandKeymap), so any character types exactly, emoji too. A Wayland client reads
// the new layout before the keys that follow it, so no pause is needed between the two. The
// virtual keyboard stays for the life of this object. Main thread.
class WaylandKeyboard {
  public:
    explicit WaylandKeyboard(WaylandSeat& seat);
    ~WaylandKeyboard();
    WaylandKeyboard(const WaylandKeyboard&) = delete;
    WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;

    // Why keys cannot be sent, or empty when they can.
    QString problem() const;

    // At most this many characters are typed before the window is given time to catch up.
    static constexpr int kBatch = 16;

    // Types `text` exactly, a Return key press between lines. After each batch of characters,
    // and before the layout changes, `catchUp` (when given) waits until the window shows the
    // text typed so far (its argument): Qt's accessibility bridge holds key events back while
    // it asks the accessibility bus about them, and delivers them out of order when its
    // questions time out on a busy bus; XWayland programs read a new layout late.
    using CatchUp = std::function<void(const QString& typedSoFar)>;
    WriteResult type(const QString& text, const CatchUp& catchUp = {});
    // Presses `keysym` while holding Control, and Shift too when `shift`.
    WriteResult shortcut(bool shift, uint32_t keysym);

  private:
    bool ensureKeyboard();
    bool useKeymap(const WaylandKeymap& keymap);
    void tap(uint32_t key);
    uint32_t now() const;

    WaylandSeat& seat_;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    QByteArray keymapText_;
};

} // namespace vesk
