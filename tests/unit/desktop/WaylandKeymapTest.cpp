// The layouts Vesk's virtual keyboard brings on Wayland: compiled by xkbcommon as the
// compositor compiles them, every key must type its character of the text.
#include "linux/WaylandKeymap.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

using vesk::WaylandKeymap;

namespace {

// Owns one reference to each xkbcommon object and drops it through the matching unref function.
// The context is declared first, so it exists when the constructor body compiles the text with it.
// If xkbcommon refuses the text, both keymap and state stay null; check `state` before calling
// typed().
struct Compiled {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context{
        xkb_context_new(XKB_CONTEXT_NO_FLAGS), &xkb_context_unref};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap{nullptr, &xkb_keymap_unref};
    std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state{nullptr, &xkb_state_unref};

    explicit Compiled(const QByteArray& text) {
        keymap.reset(xkb_keymap_new_from_string(context.get(), text.constData(),
                                                XKB_KEYMAP_FORMAT_TEXT_V1,
                                                XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (keymap)
            state.reset(xkb_state_new(keymap.get()));
    }
    // What pressing evdev key `key` types, as the receiving application reads it.
    QString typed(uint32_t key) const {
        // XKB key codes are evdev codes plus 8, so evdev key 30 is looked up as 38. No key is
        // pressed in this state, so the symbol read is the one typed without modifiers.
        const xkb_keysym_t keysym = xkb_state_key_get_one_sym(state.get(), key + 8);
        // xkbcommon turns Return into a carriage return, while the expected texts hold a newline.
        if (keysym == XKB_KEY_Return)
            return QStringLiteral("\n");
        // Zeroed so that a symbol without a character reads as an empty string instead of stray
        // bytes.
        char utf8[16] = {};
        xkb_keysym_to_utf8(keysym, utf8, sizeof utf8);
        return QString::fromUtf8(utf8);
    }
};

// Plays `text` through its layouts, as WaylandKeyboard sends it, and returns what arrives.
QString playBack(const QString& text, int* layouts = nullptr) {
    const auto stretches = WaylandKeymap::split(text);
    if (!stretches)
        return QStringLiteral("<cannot be typed>");
    QString typed;
    for (const WaylandKeymap::Stretch& stretch : *stretches) {
        // Key numbers belong to the layout of their own stretch, so each stretch is compiled and
        // looked up separately.
        const WaylandKeymap keymap(stretch.distinct);
        const Compiled compiled(keymap.text());
        if (!compiled.state)
            return QStringLiteral("<layout refused>");
        for (uint32_t keysym : stretch.keysyms)
            typed += compiled.typed(keymap.keyFor(keysym));
    }
    // Written only when the whole text was played; the early returns leave the caller's value
    // alone.
    if (layouts)
        *layouts = int(stretches->size());
    return typed;
}

} // namespace

TEST(WaylandKeymap, EveryCharacterTypesItselfWhateverTheScript) {
    QString manyCharacters;
    // 450 different characters, none repeated. Three layouts can carry them only if one layout
    // holds at least 150.
    for (char32_t c = 0x4E00; c < 0x4E00 + 450; ++c)
        manyCharacters += QString::fromUcs4(&c, 1);
    const struct {
        const char* name;
        QString text;
        QString typed;
        int layouts;
    } cases[] = {
        {"ascii and punctuation", "Hello, World! 123 #@ [x] {y} ~`", {}, 1},
        {"accents", "héllo ñ ¿Qué tal? Ñandú ÀÉÎÕÜ", {}, 1},
        {"emoji outside the basic plane", "ok 😀👍🏽 done", {}, 1},
        {"lines and tabs", "uno\ndos\tbis\r\ntres\rcuatro", "uno\ndos\tbis\ntres\ncuatro", 1},
        {"more characters than one layout holds", manyCharacters, {}, 3},
        {"a space and a repeated letter", "aaa a", {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int layouts = 0;
        // An empty `typed` means the text arrives unchanged. Only the line case differs: both
        // "\r\n" and a lone "\r" arrive as one newline.
        const QString expected = c.typed.isEmpty() ? c.text : c.typed;
        EXPECT_EQ(playBack(c.text, &layouts).toStdString(), expected.toStdString());
        EXPECT_EQ(layouts, c.layouts);
    }
}

TEST(WaylandKeymap, ControlAndShiftAreModifiersAndTheLayoutStaysSmall) {
    const WaylandKeymap keymap({XKB_KEY_v});
    const Compiled compiled(keymap.text());
    ASSERT_TRUE(compiled.state) << keymap.text().toStdString();
    xkb_state_update_key(compiled.state.get(), keymap.controlKey() + 8, XKB_KEY_DOWN);
    xkb_state_update_key(compiled.state.get(), keymap.shiftKey() + 8, XKB_KEY_DOWN);
    // The call answers 1 for active, 0 for inactive and -1 for a modifier the keymap lacks, so the
    // test compares with 1; a plain truth test would accept -1.
    for (const char* modifier : {XKB_MOD_NAME_CTRL, XKB_MOD_NAME_SHIFT})
        EXPECT_EQ(
            xkb_state_mod_name_is_active(compiled.state.get(), modifier, XKB_STATE_MODS_DEPRESSED),
            1)
            << modifier;
    // X programs under XWayland see key codes up to 255 only.
    EXPECT_LE(xkb_keymap_max_keycode(compiled.keymap.get()), 255u);
    // The same limit with a layout given as many entries as it may hold. The temporary Compiled
    // lives until the whole expression ends, which keeps the pointer from get() valid during the
    // call.
    EXPECT_LE(
        xkb_keymap_max_keycode(
            Compiled(WaylandKeymap(std::vector<uint32_t>(WaylandKeymap::kMaxCharacters, XKB_KEY_a))
                         .text())
                .keymap.get()),
        255u);
}

TEST(WaylandKeymap, ACharacterWithoutKeySymbolIsNamed) {
    char32_t bad = 0;
    // A noncharacter has no key symbol.
    const QString text = QStringLiteral("ok ") + QChar(0xFFFE) + QStringLiteral(" x");
    // A single untypable character makes split() return nothing for the whole text, and the
    // pointer receives that character.
    EXPECT_FALSE(WaylandKeymap::split(text, &bad));
    EXPECT_EQ(bad, char32_t(0xFFFE));
    EXPECT_TRUE(WaylandKeymap::split(QStringLiteral("ok x"), &bad));
}
