#pragma once

#include "insert/TextOffsets.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace vesk {

// A focused text object as read through the accessibility interface, just before writing.
// Positions are in the object's own unit.
struct FieldSnapshot {
    struct Range {
        qsizetype start = 0;
        qsizetype end = 0;
    };

    // A plain text field (an entry, a text view, a combo box's entry) whose value may be
    // spliced. Anything else that takes text (a document, a web editor) only has its selection
    // replaced, and its value is not read.
    bool plainText = true;
    OffsetUnit unit = OffsetUnit::codePoints;
    // The whole text of a plain text field.
    QString value;
    // The placeholder the field shows while empty, when it says.
    std::optional<QString> placeholder;
    // The number of characters the field reports, when it does.
    std::optional<qsizetype> characterCount;
    // The style classes of the element, and of its only child when it has exactly one (editors
    // in web pages mark themselves empty there while showing a placeholder as their text).
    QStringList classes;
    std::optional<QStringList> onlyChildClasses;
    // The caret, negative when unknown; the selection, when something is selected.
    qsizetype caret = -1;
    std::optional<Range> selection;
};

} // namespace vesk
