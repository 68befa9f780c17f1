#pragma once

#include <QSet>
#include <QString>

#include <limits>

// Writing into a text field's whole value: the new value and where the caret goes. Positions
// count UTF-16 code units, as QString does. Pure.
namespace vesk::TextSplice {

// A selection location that means "no selection known": insert at the end.
inline constexpr qsizetype notFound = std::numeric_limits<qsizetype>::max();

struct Selection {
    qsizetype location = 0;
    qsizetype length = 0;
};

struct Result {
    QString text;
    qsizetype caret = 0; // just after the inserted text
};

// Replaces the selection (clamped to the text; an unknown or out-of-range location means the
// end) by `insert`, exactly as given.
Result splice(const QString& base, Selection selection, const QString& insert);

// Style classes by which rich-text editors in web pages mark an empty field that shows a
// placeholder: such a field counts as empty whatever its value says.
const QSet<QString>& emptyEditorClasses();

} // namespace vesk::TextSplice
