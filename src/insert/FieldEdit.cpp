/*
 * Turns a snapshot of a field into one delete-and-insert step without touching the field itself.
 * Plain text is reduced to its real content and spliced in UTF-16 units, then the replaced range
 * is worked back into the field's own unit. Other objects skip the splice and use their selection
 * or caret directly.
 */
#include "insert/FieldEdit.h"

#include "insert/TextSplice.h"

#include <algorithm>

namespace vesk {

namespace {

bool anyEmptyEditorClass(const QStringList& classes) {
    const auto& marks = TextSplice::emptyEditorClasses();
    return std::any_of(classes.begin(), classes.end(),
                       [&](const QString& name) { return marks.contains(name); });
}

} // namespace

bool FieldEdit::isMarkedEmpty(const FieldSnapshot& field) {
    if (anyEmptyEditorClass(field.classes))
        return true;
    return field.onlyChildClasses && anyEmptyEditorClass(*field.onlyChildClasses);
}

QString FieldEdit::baseText(const FieldSnapshot& field) {
    if (field.value.isEmpty())
        return QString();
    // A count that was not reported is an empty optional, which does not equal 0, so the value
    // still counts.
    if (isMarkedEmpty(field) || field.characterCount == qsizetype(0))
        return QString();
    if (field.placeholder && !field.placeholder->isEmpty() &&
        field.value.trimmed() == field.placeholder->trimmed())
        return QString();
    return field.value;
}

std::optional<FieldEdit> FieldEdit::plan(const FieldSnapshot& field, const QString& text) {
    const OffsetUnit unit = field.unit;
    FieldEdit edit;
    edit.text = text;

    if (!field.plainText) {
        qsizetype start = field.caret;
        qsizetype end = field.caret;
        if (field.selection) {
            start = std::min(field.selection->start, field.selection->end);
            end = std::max(field.selection->start, field.selection->end);
        }
        if (start < 0)
            return std::nullopt;
        edit.deleteStart = edit.insertAt = start;
        edit.deleteEnd = end;
        edit.caretAfter = start + TextOffsets::length(text, unit);
        return edit;
    }

    const QString base = baseText(field);
    if (base.isEmpty()) {
        // Whatever the field shows (nothing, or its placeholder) gives way to the transcript.
        edit.deleteEnd = TextOffsets::length(field.value, unit);
        edit.expectedValue = text;
        edit.caretAfter = TextOffsets::length(text, unit);
        return edit;
    }

    // With neither selection nor caret this stays as it is, and the splice appends at the end.
    TextSplice::Selection selection{TextSplice::notFound, 0};
    if (field.selection) {
        const qsizetype start = std::min(field.selection->start, field.selection->end);
        const qsizetype end = std::max(field.selection->start, field.selection->end);
        selection.location = TextOffsets::toUtf16(base, start, unit);
        // Both ends are converted before subtracting, because a length in code points does not
        // tell how many surrogate pairs it covers.
        selection.length = TextOffsets::toUtf16(base, end, unit) - selection.location;
    } else if (field.caret >= 0) {
        selection.location = TextOffsets::toUtf16(base, field.caret, unit);
    }
    const TextSplice::Result result = TextSplice::splice(base, selection, text);
    // The range the splice really replaced, after its clamping.
    const qsizetype location = result.caret - text.size();
    // For "hello world" with 6 to 11 selected and "you" inserted, the result has 9 units and its
    // caret is 9: location is 9 - 3 = 6 and replaced is 11 + 3 - 9 = 5.
    const qsizetype replaced = base.size() + text.size() - result.text.size();
    edit.deleteStart = edit.insertAt = TextOffsets::fromUtf16(base, location, unit);
    edit.deleteEnd = TextOffsets::fromUtf16(base, location + replaced, unit);
    edit.expectedValue = result.text;
    edit.caretAfter = TextOffsets::fromUtf16(result.text, result.caret, unit);
    return edit;
}

std::optional<FieldSnapshot::Range> FieldEdit::rangeBefore(const FieldSnapshot& field) {
    // The insertion point does not depend on the text, so planning with an empty one finds it. A
    // caret at 10 gives 6 to 10, one at 2 gives 0 to 2.
    const std::optional<FieldEdit> edit = plan(field, QString());
    if (!edit || edit->insertAt <= 0)
        return std::nullopt;
    return FieldSnapshot::Range{std::max<qsizetype>(0, edit->insertAt - kPositionsBefore),
                                edit->insertAt};
}

} // namespace vesk
