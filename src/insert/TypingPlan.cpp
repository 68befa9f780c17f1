#include "insert/TypingPlan.h"

#include <QList>

#include <algorithm>

namespace vesk::TypingPlan {

std::vector<TypingBatch> batches(const QString& text, int spareKeys) {
    std::vector<TypingBatch> out;
    if (spareKeys < 1)
        return out;
    const QList<uint> points = text.toUcs4();
    TypingBatch current;
    std::vector<char32_t> keys;
    auto flush = [&] {
        if (!current.characters.empty())
            out.push_back(std::move(current));
        current = {};
        keys.clear();
    };
    for (const uint point : points) {
        if (point == '\n') {
            flush();
            out.push_back({true, {}});
            continue;
        }
        const auto c = char32_t(point);
        if (std::find(keys.begin(), keys.end(), c) == keys.end()) {
            if (int(keys.size()) == spareKeys)
                flush();
            keys.push_back(c);
        }
        current.characters.push_back(c);
    }
    flush();
    return out;
}

std::vector<char32_t> distinct(const TypingBatch& batch) {
    std::vector<char32_t> keys;
    for (const char32_t c : batch.characters) {
        if (std::find(keys.begin(), keys.end(), c) == keys.end())
            keys.push_back(c);
    }
    return keys;
}

} // namespace vesk::TypingPlan
