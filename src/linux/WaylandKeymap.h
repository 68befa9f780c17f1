#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace vesk {

// A keyboard layout made for one piece of text: each character the text needs sits alone on a
// key of its own, so that the text types exactly whatever the user's layout is. Control and
// Shift are there too for the paste shortcut.
class WaylandKeymap {
  public:
    // Most characters on one layout: X clients (under XWayland) see keycodes up to 255 only.
    static constexpr int kMaxCharacters = 200;

    // The layout for `keysyms` (at most kMaxCharacters, no repeats).
    explicit WaylandKeymap(std::vector<uint32_t> keysyms);

    // The layout as xkbcommon's text format (XKB_KEYMAP_FORMAT_TEXT_V1).
    QByteArray text() const;
    // The evdev key code (the protocol's key) that types `keysym`; 0 when not on this layout.
    uint32_t keyFor(uint32_t keysym) const;
    uint32_t controlKey() const { return keyAt(keysyms_.size()); }
    uint32_t shiftKey() const { return keyAt(keysyms_.size() + 1); }

    // The key symbol that types `character`: Return for a line break, Tab for a tab, the
    // character's own symbol otherwise. Nothing for a character no key symbol stands for.
    static std::optional<uint32_t> keysymFor(char32_t character);

    // The key symbols `text` needs, in order of first use, in groups of at most kMaxCharacters
    // different ones, each group with the stretch of text it types; a carriage return before a
    // line break is dropped. Nothing when a character cannot be typed (`badCharacter` says
    // which).
    struct Stretch {
        std::vector<uint32_t> keysyms;  // what the text types, in order
        std::vector<uint32_t> distinct; // its layout
    };
    static std::optional<std::vector<Stretch>> split(const QString& text,
                                                     char32_t* badCharacter = nullptr);

  private:
    static uint32_t keyAt(size_t index) { return uint32_t(index) + 1; }

    std::vector<uint32_t> keysyms_;
};

} // namespace vesk
