#pragma once

#include "insert/FieldSnapshot.h"

#include <QString>
#include <optional>

namespace vesk {

// The smallest change that puts a transcript into a focused text object: delete a range, then
// insert at its start. Positions are in the object's own unit. Pure.
struct FieldEdit {
    qsizetype deleteStart = 0;
    qsizetype deleteEnd = 0; // equal to deleteStart when nothing is deleted
    qsizetype insertAt = 0;
    QString text;
    // For a plain text field: its whole value once the edit is done, to compare with what the
    // field reads back. Otherwise the inserted text is compared where it should be.
    std::optional<QString> expectedValue;
    // Where the caret goes: just after the inserted text.
    qsizetype caretAfter = 0;

    // For a plain text field the transcript goes around the caret or replaces the selection;
    // a field that shows only a placeholder counts as empty and the placeholder is replaced.
    // Any other object gets its selection replaced, or the text at its caret; without a known
    // caret there is nowhere to write and nothing is returned.
    static std::optional<FieldEdit> plan(const FieldSnapshot& field, const QString& text);

    // The positions of the last few characters before the place `plan` writes at (the caret,
    // or the start of the selection): enough to decide whether a separating space goes first.
    // Nothing when nothing is there (the start of the field, a field that shows only its
    // placeholder) or no place is known.
    static std::optional<FieldSnapshot::Range> rangeBefore(const FieldSnapshot& field);
    // Four positions hold the last two characters even where an emoji takes two.
    static constexpr qsizetype kPositionsBefore = 4;

    // The text the transcript is spliced into: the value, or nothing when the field shows a
    // placeholder (it is marked empty, reports no characters, or its value is its placeholder).
    static QString baseText(const FieldSnapshot& field);

    // The element, or its only child, carries a class by which web editors mark themselves empty.
    static bool isMarkedEmpty(const FieldSnapshot& field);
};

} // namespace vesk
