#include "cleanup/RegexCache.h"

#include <QHash>

namespace vesk::RegexCache {

namespace {
// A user's dictionary yields one pattern per entry; the bound only keeps a long-running worker
// thread from growing without limit when the dictionary keeps changing.
constexpr qsizetype maxPatterns = 2048;
} // namespace

QRegularExpression get(const QString& pattern) {
    thread_local QHash<QString, QRegularExpression> cache;
    auto found = cache.constFind(pattern);
    if (found != cache.constEnd())
        return *found;
    if (cache.size() >= maxPatterns)
        cache.clear();
    QRegularExpression regex(pattern, QRegularExpression::CaseInsensitiveOption |
                                          QRegularExpression::UseUnicodePropertiesOption);
    regex.optimize();
    cache.insert(pattern, regex);
    return regex;
}

} // namespace vesk::RegexCache
