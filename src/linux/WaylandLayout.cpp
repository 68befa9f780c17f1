/*
 * Keeps the set of key symbols that the active keyboard layout can produce. The compositor's
 * keymap event goes to readKeymap, which compiles the layout description, and its modifiers event
 * goes to useLayout, which picks the active layout; both end in rebuilding keysyms_. The
 * constructor makes a roundtrip so that the first keymap is there when it returns.
 */
#include "linux/WaylandLayout.h"

#include "linux/WaylandSeat.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace vesk {

// The callbacks for wl_keyboard. Only the keymap and the active group matter here; the empty ones
// fill the remaining slots, since libwayland aborts on an event whose handler is null.
struct WaylandLayout::Listener {
    static void keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1)
            static_cast<WaylandLayout*>(data)->readKeymap(fd, size);
        // The descriptor belongs to the receiver, so it is closed for an unknown format too.
        close(fd);
    }
    static void enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
    static void leave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
    static void key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
    static void modifiers(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t,
                          uint32_t group) {
        static_cast<WaylandLayout*>(data)->useLayout(group);
    }
    static void repeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
};

WaylandLayout::WaylandLayout(WaylandSeat& seat) : seat_(seat) {
    if (!seat_.connected() || !seat_.hasKeyboard())
        return;
    // Made before the listener is added, because readKeymap ignores a keymap that arrives without
    // a context.
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    static const wl_keyboard_listener listener = {&Listener::keymap,    &Listener::enter,
                                                  &Listener::leave,     &Listener::key,
                                                  &Listener::modifiers, &Listener::repeatInfo};
    keyboard_ = wl_seat_get_keyboard(seat_.seat());
    wl_keyboard_add_listener(keyboard_, &listener, this);
    // The layout comes at once.
    seat_.roundtrip();
}

WaylandLayout::~WaylandLayout() {
    if (keyboard_) {
        wl_keyboard_destroy(keyboard_);
        seat_.flush();
    }
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

void WaylandLayout::readKeymap(int fd, uint32_t size) {
    if (!context_ || size == 0)
        return;
    // A private mapping, which newer versions of wl_keyboard require.
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (text == MAP_FAILED)
        return;
    // The size counts the final NUL.
    const char* chars = static_cast<const char*>(text);
    xkb_keymap* keymap =
        xkb_keymap_new_from_buffer(context_, chars, strnlen(chars, size), XKB_KEYMAP_FORMAT_TEXT_V1,
                                   XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    // A keymap that does not compile leaves the previous one and its symbols in use.
    if (!keymap)
        return;
    xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    // The active layout is kept if the new keymap has it: with layout_ 2 and a keymap of two
    // layouts (0 and 1), it falls back to 0.
    useLayout(layout_ < xkb_keymap_num_layouts(keymap_) ? layout_ : 0);
}

void WaylandLayout::useLayout(uint32_t layout) {
    // Stored even without a keymap, so that a group announced early is applied once readKeymap has
    // one.
    layout_ = layout;
    keysyms_.clear();
    if (!keymap_)
        return;
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap_);
         key <= xkb_keymap_max_keycode(keymap_); ++key) {
        const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap_, key);
        if (layouts == 0)
            continue;
        // A key with fewer layouts than the keymap types the same in the others.
        const xkb_layout_index_t on = layout < layouts ? layout : 0;
        // Every level counts, so a key gives its plain symbol as well as those with Shift or
        // AltGr.
        for (xkb_level_index_t level = 0; level < xkb_keymap_num_levels_for_key(keymap_, key, on);
             ++level) {
            const xkb_keysym_t* syms = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(keymap_, key, on, level, &syms);
            for (int i = 0; i < count; ++i)
                keysyms_.insert(syms[i]);
        }
    }
}

} // namespace vesk
