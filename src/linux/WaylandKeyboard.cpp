/*
 * Types text and presses shortcuts through a virtual keyboard whose layout is replaced to fit what
 * is typed. type() splits the text into stretches, and for each one hands over a layout, taps its
 * keys and makes a round trip after every full batch; shortcut() does much the same for one key
 * with modifiers held. The order matters: the keyboard must exist before a layout is sent, and the
 * layout must be sent before its keys. The last layout is remembered, so an identical one is not
 * sent again.
 */
#include "linux/WaylandKeyboard.h"

#include "linux/WaylandKeymap.h"
#include "linux/WaylandSeat.h"

#include <QElapsedTimer>

#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <memory>

namespace vesk {

namespace {

struct KeymapDeleter {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
struct ContextDeleter {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};

// The modifier masks of Control and Shift on `text`, compiled as the compositor will.
// Nothing when xkbcommon refuses the layout.
std::optional<std::pair<uint32_t, uint32_t>> modifierMasks(const QByteArray& text) {
    std::unique_ptr<xkb_context, ContextDeleter> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context)
        return std::nullopt;
    std::unique_ptr<xkb_keymap, KeymapDeleter> keymap(xkb_keymap_new_from_string(
        context.get(), text.constData(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return std::nullopt;
    const xkb_mod_index_t control = xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_CTRL);
    const xkb_mod_index_t shift = xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_SHIFT);
    // Must come before the shifts below, which are undefined for an index as large as
    // XKB_MOD_INVALID.
    if (control == XKB_MOD_INVALID || shift == XKB_MOD_INVALID)
        return std::nullopt;
    return std::pair{1u << control, 1u << shift};
}

} // namespace

WaylandKeyboard::WaylandKeyboard(WaylandSeat& seat) : seat_(seat) {
}

WaylandKeyboard::~WaylandKeyboard() {
    if (keyboard_) {
        zwp_virtual_keyboard_v1_destroy(keyboard_);
        seat_.flush();
    }
}

QString WaylandKeyboard::problem() const {
    if (!seat_.connected())
        return seat_.problem();
    if (!seat_.virtualKeyboards())
        return QStringLiteral("this Wayland desktop offers no virtual keyboard "
                              "(zwp_virtual_keyboard_v1) to type with");
    return {};
}

// Makes the virtual keyboard on first use. The problem() check comes first because the manager
// used below may be missing; a failure leaves keyboard_ null, so the next call tries again.
bool WaylandKeyboard::ensureKeyboard() {
    if (keyboard_)
        return true;
    if (!problem().isEmpty())
        return false;
    keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(seat_.virtualKeyboards(),
                                                                        seat_.seat());
    return keyboard_ != nullptr;
}

bool WaylandKeyboard::useKeymap(const WaylandKeymap& keymap) {
    const QByteArray text = keymap.text();
    if (text == keymapText_)
        return true;
    // The compositor maps the layout from a file: a memory-only one, with the final NUL.
    const int fd = memfd_create("vesk-keymap", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    // QByteArray keeps a NUL after its data, so size + 1 bytes can be read from it. A short write
    // counts as a failure, and the layout is then not sent.
    const bool written =
        write(fd, text.constData(), size_t(text.size()) + 1) == ssize_t(text.size()) + 1;
    if (written)
        zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       uint32_t(text.size()) + 1);
    // libwayland duplicates the descriptor when the request is queued, so ours can be closed at
    // once.
    close(fd);
    // Noted only once sent: after a failure the next call must try again rather than take the
    // layout as in place.
    if (written)
        keymapText_ = text;
    return written;
}

uint32_t WaylandKeyboard::now() const {
    // The protocol's times are milliseconds on a clock of the client's choosing.
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    // The cast wraps round to 0 after about 49.7 days.
    return uint32_t(clock.elapsed());
}

// Queues a press and a release without waiting; the caller's round trip sends them. keyboard_ must
// exist, and the key must belong to the layout handed over last.
void WaylandKeyboard::tap(uint32_t key) {
    zwp_virtual_keyboard_v1_key(keyboard_, now(), key, WL_KEYBOARD_KEY_STATE_PRESSED);
    zwp_virtual_keyboard_v1_key(keyboard_, now(), key, WL_KEYBOARD_KEY_STATE_RELEASED);
}

WriteResult WaylandKeyboard::type(const QString& text, const CatchUp& catchUp) {
    char32_t bad = 0;
    // The whole text is converted before the first key goes out, so a character that cannot be
    // typed fails with nothing typed.
    const auto stretches = WaylandKeymap::split(text, &bad);
    if (!stretches)
        return WriteResult::failed(
            QStringLiteral("no key symbol for the character U+%1")
                .arg(QString::number(uint(bad), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
    if (!ensureKeyboard())
        return WriteResult::failed(problem());
    const auto lost = [this] {
        return WriteResult::failed(seat_.problem().isEmpty()
                                       ? QStringLiteral("the compositor closed the connection "
                                                        "while typing")
                                       : seat_.problem());
    };
    // What the window should show so far, for catchUp.
    QString typed;
    int inBatch = 0;
    const auto sendBatch = [&] {
        // The round trip also keeps the compositor's buffer for this client from filling up,
        // which would end the connection.
        if (!seat_.roundtrip())
            return false;
        if (catchUp)
            catchUp(typed);
        inBatch = 0;
        return true;
    };
    for (const WaylandKeymap::Stretch& stretch : *stretches) {
        // Settles the keys of an unfinished batch before the layout changes. With 201 different
        // characters the first layout takes 200: 12 batches make 192, and the last 8 are settled
        // here.
        if (inBatch > 0 && !sendBatch())
            return lost();
        const WaylandKeymap keymap(stretch.distinct);
        if (!useKeymap(keymap))
            return WriteResult::failed(QStringLiteral("cannot hand the keyboard layout over"));
        for (uint32_t keysym : stretch.keysyms) {
            tap(keymap.keyFor(keysym));
            // xkbcommon turns Return into a carriage return, while typed has to hold the line
            // break.
            const char32_t character =
                keysym == XKB_KEY_Return ? U'\n' : char32_t(xkb_keysym_to_utf32(keysym));
            typed += QString::fromUcs4(&character, 1);
            if (++inBatch == kBatch && !sendBatch())
                return lost();
        }
    }
    // Covers the end of the last batch without calling catchUp: for 20 characters it is called
    // once, after 16.
    if (!seat_.roundtrip())
        return lost();
    return WriteResult::done();
}

WriteResult WaylandKeyboard::shortcut(bool shift, uint32_t keysym) {
    if (!ensureKeyboard())
        return WriteResult::failed(problem());
    const WaylandKeymap keymap({keysym});
    // Worked out from the very text that is handed over, so the bits fit that layout's modifier
    // indexes.
    const auto masks = modifierMasks(keymap.text());
    if (!masks || !useKeymap(keymap))
        return WriteResult::failed(QStringLiteral("cannot hand the keyboard layout over"));
    // With Control at index 2 and Shift at index 0, this is 4, or 5 when Shift is held too.
    const uint32_t held = masks->first | (shift ? masks->second : 0);
    zwp_virtual_keyboard_v1_modifiers(keyboard_, held, 0, 0, 0);
    tap(keymap.keyFor(keysym));
    // Without this the modifiers would stay held and alter the keys typed next.
    zwp_virtual_keyboard_v1_modifiers(keyboard_, 0, 0, 0, 0);
    if (!seat_.roundtrip())
        return WriteResult::failed(QStringLiteral("the compositor closed the connection while "
                                                  "pasting"));
    return WriteResult::done();
}

} // namespace vesk
