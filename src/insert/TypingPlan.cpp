/*
 * Splits a text into batches that each need no more than the given number of spare keys, counting
 * a repeated character once; a line feed becomes a batch of its own.
 */
#include "insert/TypingPlan.h"

#include <QList>

#include <algorithm>

namespace vesk::TypingPlan {

namespace {

bool contains(const std::vector<char32_t>& list, char32_t c) {
    return std::find(list.begin(), list.end(), c) != list.end();
}

} // namespace

std::vector<TypingBatch> batches(const QString& text, int spareKeys, const OwnKey& ownKey) {
    std::vector<TypingBatch> out;
    if (spareKeys < 1)
        return out;
    TypingBatch current;
    std::vector<char32_t> spare;
    auto flush = [&] {
        // Two line feeds in a row leave nothing between them, and no empty batch is added.
        if (!current.characters.empty())
            out.push_back(std::move(current));
        current = {};
        spare.clear();
    };
    for (const uint point : text.toUcs4()) {
        if (point == '\n') {
            flush();
            out.push_back({true, {}});
            continue;
        }
        const auto c = char32_t(point);
        if (!(ownKey && ownKey(c)) && !contains(spare, c)) {
            // Closes the batch before a character that would need one key too many: with 2 spare
            // keys and no own keys, "abac" gives "aba" and "c".
            if (int(spare.size()) == spareKeys)
                flush();
            spare.push_back(c);
        }
        current.characters.push_back(c);
    }
    flush();
    return out;
}

std::vector<char32_t> spareCharacters(const TypingBatch& batch, const OwnKey& ownKey) {
    std::vector<char32_t> spare;
    for (const char32_t c : batch.characters) {
        // Same test as in batches(), so a batch made with the same ownKey yields at most spareKeys
        // characters.
        if (!(ownKey && ownKey(c)) && !contains(spare, c))
            spare.push_back(c);
    }
    return spare;
}

} // namespace vesk::TypingPlan
