/*
 * Builds the whole new value of a field and the caret within it, pulling bad selections into range
 * first.
 */
#include "insert/TextSplice.h"

namespace vesk::TextSplice {

Result splice(const QString& base, Selection selection, const QString& insert) {
    const qsizetype n = base.size();
    qsizetype location = selection.location;
    qsizetype length = selection.length;
    // Settled before the length, so that n - location below cannot be negative. For 4 units,
    // location 2 and length 10, the length becomes 2.
    if (location < 0 || location == notFound || location > n) {
        location = n;
        length = 0;
    }
    // Compared as "length > n - location" so that a huge length cannot overflow.
    if (length < 0 || length > n - location)
        length = n - location;
    QString text = base;
    text.replace(location, length, insert);
    return {text, location + insert.size()};
}

const QSet<QString>& emptyEditorClasses() {
    static const QSet<QString> classes = {"is-editor-empty", "is-empty", "ql-blank"};
    return classes;
}

} // namespace vesk::TextSplice
