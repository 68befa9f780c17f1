#pragma once

#include <QString>
#include <vector>

namespace vesk {

// How a text is typed on a keyboard that has only a few spare keys to carry characters: in
// batches, each of which first puts its (at most `spareKeys` different) characters on the
// spare keys and then presses them in order; a Return key press between lines. Pure.
struct TypingBatch {
    // A press of the Return key instead of characters.
    bool returnKey = false;
    // The characters (code points) to press, in order; repeats share a key.
    std::vector<char32_t> characters;

    friend bool operator==(const TypingBatch&, const TypingBatch&) = default;
};

namespace TypingPlan {

// The batches for `text`, split at line feeds. An empty line gives no batch of characters.
std::vector<TypingBatch> batches(const QString& text, int spareKeys);

// The distinct characters of a batch, in order of first appearance: what goes on the keys.
std::vector<char32_t> distinct(const TypingBatch& batch);

} // namespace TypingPlan

} // namespace vesk
