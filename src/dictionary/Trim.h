#pragma once

#include <QString>

namespace vesk {

// Trims only spaces and tabs from both ends: line breaks at the ends stay (a snippet may start or
// end with an empty line on purpose).
inline QString trimSpacesAndTabs(const QString& text) {
    auto horizontal = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && horizontal(text.at(start)))
        ++start;
    while (end > start && horizontal(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace vesk
