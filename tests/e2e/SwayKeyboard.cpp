/*
 * Creates a virtual keyboard on sway's seat, gives it a generated keymap, and sends presses and
 * releases by key code. If the connection, the manager or the keymap file fails, keyboard_ stays
 * null, and set() then does nothing. Each change ends in a roundtrip, so sway has handled it
 * before the call returns.
 */
#include "SwayKeyboard.h"

#include "linux/WaylandKeymap.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

namespace e2e {

namespace {

// Milliseconds since the first call, so event times start near zero and do not go backwards
// between presses.
uint32_t now() {
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return uint32_t(clock.elapsed());
}

void wait(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

SwayKeyboard::SwayKeyboard() {
    if (!seat_.connected() || !seat_.virtualKeyboards())
        return;
    // The layout puts the n-th key symbol on the key with evdev code n + 1: Esc first, Right Alt
    // on code 100, keys of their own in between.
    std::vector<uint32_t> keysyms{XKB_KEY_Escape};
    // The filler stops at 99 symbols: Escape at index 0 gets code 1, and Right Alt, added at index
    // 99, gets code 100. Each filler differs because it is derived from the current size.
    while (keysyms.size() < std::size_t(kRightAlt - 1))
        keysyms.push_back(0x1000100 + uint32_t(keysyms.size()));
    keysyms.push_back(XKB_KEY_Alt_R);
    const QByteArray text = vesk::WaylandKeymap(keysyms).text();
    const int fd = memfd_create("vesk-test-keymap", MFD_CLOEXEC);
    if (fd < 0)
        return;
    // The extra byte is the terminating zero, which the size announced with the keymap also
    // counts.
    if (write(fd, text.constData(), size_t(text.size()) + 1) == ssize_t(text.size()) + 1) {
        keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(
            seat_.virtualKeyboards(), seat_.seat());
        zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       uint32_t(text.size()) + 1);
        seat_.roundtrip();
    }
    close(fd);
}

SwayKeyboard::~SwayKeyboard() {
    // The seat is a member and outlives this body, so its connection can still carry the destroy
    // request.
    if (keyboard_) {
        zwp_virtual_keyboard_v1_destroy(keyboard_);
        seat_.roundtrip();
    }
}

void SwayKeyboard::set(int key, bool down) {
    if (!keyboard_)
        return;
    zwp_virtual_keyboard_v1_key(keyboard_, now(), uint32_t(key),
                                down ? WL_KEYBOARD_KEY_STATE_PRESSED
                                     : WL_KEYBOARD_KEY_STATE_RELEASED);
    seat_.roundtrip();
}

void SwayKeyboard::tap(int key, int ms) {
    set(key, true);
    wait(ms);
    set(key, false);
}

} // namespace e2e
