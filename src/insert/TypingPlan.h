#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace vesk {

// How a text is typed on a keyboard whose layout lacks most characters: in batches, each of
// which first puts its characters that the layout lacks (at most as many different ones as
// there are spare keys) on spare keys, then presses all of its characters in order; a Return
// key press between lines. Characters the layout has on a key of their own, without a
// modifier, are pressed on that key and need no spare one. Pure.
struct TypingBatch {
    // A press of the Return key instead of characters.
    bool returnKey = false;
    // The characters (code points) to press, in order.
    std::vector<char32_t> characters;

    friend bool operator==(const TypingBatch&, const TypingBatch&) = default;
};

namespace TypingPlan {

// Says whether the layout has a key of its own for a character.
using OwnKey = std::function<bool(char32_t)>;

// The batches for `text`, split at line feeds. An empty line gives no batch of characters.
// Without `ownKey` every character goes on a spare key.
std::vector<TypingBatch> batches(const QString& text, int spareKeys, const OwnKey& ownKey = {});

// The different characters of `batch` that go on spare keys, in order of first appearance.
std::vector<char32_t> spareCharacters(const TypingBatch& batch, const OwnKey& ownKey = {});

} // namespace TypingPlan

} // namespace vesk
