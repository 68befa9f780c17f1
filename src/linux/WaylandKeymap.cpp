/*
 * Turns text into key symbols and writes an xkb layout that gives each symbol a key. split() cuts
 * the text into stretches small enough for one layout; an object built from a stretch's distinct
 * symbols then yields both the layout's text and the key for each symbol. Both rest on the
 * position in keysyms_: position 0 is key 1, and Control and Shift take the two keys after the
 * last symbol.
 */
#include "linux/WaylandKeymap.h"

#include <QList>

#include <xkbcommon/xkbcommon.h>

#include <algorithm>

namespace vesk {

namespace {

// evdev key code + 8 = XKB key code.
constexpr uint32_t kXkbOffset = 8;

// NoSymbol is a valid xkb name, so the layout still parses when a symbol has no name.
QByteArray keysymName(uint32_t keysym) {
    char name[64];
    const int length = xkb_keysym_get_name(keysym, name, sizeof name);
    return length > 0 ? QByteArray(name, length) : QByteArrayLiteral("NoSymbol");
}

} // namespace

WaylandKeymap::WaylandKeymap(std::vector<uint32_t> keysyms) : keysyms_(std::move(keysyms)) {
}

uint32_t WaylandKeymap::keyFor(uint32_t keysym) const {
    const auto found = std::find(keysyms_.begin(), keysyms_.end(), keysym);
    // 0 can mean missing because keys start at 1.
    return found == keysyms_.end() ? 0 : keyAt(size_t(found - keysyms_.begin()));
}

QByteArray WaylandKeymap::text() const {
    // Each key's index is the list's size so far, so the order here must match controlKey() and
    // shiftKey(). Two symbols get keys 1 and 2, Control 3, Shift 4 and the unused key 5, which
    // makes the maximum keycode 13; a full 200 symbols end at key 203, keycode 211.
    std::vector<std::pair<uint32_t, QByteArray>> keys;
    for (uint32_t keysym : keysyms_)
        keys.emplace_back(keyAt(keys.size()), keysymName(keysym));
    keys.emplace_back(controlKey(), "Control_L");
    keys.emplace_back(shiftKey(), "Shift_L");
    // GTK 3 ignores the last key of a layout: one more that nothing uses.
    keys.emplace_back(keyAt(keys.size()), "F24");

    QByteArray codes = "xkb_keycodes \"vesk\" {\n  minimum = 8;\n  maximum = " +
                       QByteArray::number(keys.back().first + kXkbOffset) + ";\n";
    QByteArray symbols = "xkb_symbols \"vesk\" {\n";
    for (const auto& [key, name] : keys) {
        const QByteArray label = "<K" + QByteArray::number(key) + ">";
        codes += "  " + label + " = " + QByteArray::number(key + kXkbOffset) + ";\n";
        symbols += "  key " + label + " { [ " + name + " ] };\n";
    }
    symbols += "  modifier_map Control { <K" + QByteArray::number(controlKey()) + "> };\n";
    symbols += "  modifier_map Shift { <K" + QByteArray::number(shiftKey()) + "> };\n";
    return "xkb_keymap {\n" + codes + "};\n" +
           "xkb_types \"vesk\" { include \"complete\" };\n"
           "xkb_compatibility \"vesk\" { include \"complete\" };\n" +
           symbols + "};\n};\n";
}

std::optional<uint32_t> WaylandKeymap::keysymFor(char32_t character) {
    // xkbcommon would give Linefeed for this character, not the Return key.
    if (character == U'\n')
        return XKB_KEY_Return;
    if (character == U'\t')
        return XKB_KEY_Tab;
    const uint32_t keysym = xkb_utf32_to_keysym(character);
    if (keysym == XKB_KEY_NoSymbol)
        return std::nullopt;
    return keysym;
}

std::optional<std::vector<WaylandKeymap::Stretch>> WaylandKeymap::split(const QString& text,
                                                                        char32_t* badCharacter) {
    // Starting with one stretch keeps back() valid below; empty text gives one empty stretch.
    std::vector<Stretch> stretches(1);
    // Whole code points, so an emoji made of two UTF-16 units counts as one character.
    const QList<uint> characters = text.toUcs4();
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const char32_t character = characters[i];
        if (character == U'\r' && i + 1 < characters.size() && characters[i + 1] == U'\n')
            continue;
        const std::optional<uint32_t> keysym =
            keysymFor(character == U'\r' ? char32_t(U'\n') : character);
        if (!keysym) {
            if (badCharacter)
                *badCharacter = character;
            return std::nullopt;
        }
        Stretch* stretch = &stretches.back();
        const bool known = std::find(stretch->distinct.begin(), stretch->distinct.end(), *keysym) !=
                           stretch->distinct.end();
        // The 201st different symbol opens a new stretch. known is still false, so the symbol is
        // added there; one seen only in an earlier stretch is listed again in the same way.
        if (!known && int(stretch->distinct.size()) == kMaxCharacters)
            stretch = &stretches.emplace_back();
        if (!known)
            stretch->distinct.push_back(*keysym);
        stretch->keysyms.push_back(*keysym);
    }
    return stretches;
}

} // namespace vesk
