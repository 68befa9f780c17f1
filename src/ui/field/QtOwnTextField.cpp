#include "ui/field/QtOwnTextField.h"

#include "insert/FieldEdit.h"
#include "insert/TextSplice.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextEdit>

namespace vesk {

namespace {

// The characters before `position` that the separating space is decided on.
QString charactersBefore(const QString& text, qsizetype position) {
    const qsizetype from = std::max<qsizetype>(0, position - FieldEdit::kPositionsBefore);
    return text.mid(from, position - from);
}

bool takesText(QWidget* field) {
    if (!field->isEnabled())
        return false;
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return !line->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        return !plain->isReadOnly();
    if (auto* rich = qobject_cast<QTextEdit*>(field))
        return !rich->isReadOnly();
    return false;
}

// The editor's cursor of a plain or rich text editor; null for any other widget.
std::optional<QTextCursor> editorCursor(QWidget* field) {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        return plain->textCursor();
    if (auto* rich = qobject_cast<QTextEdit*>(field))
        return rich->textCursor();
    return std::nullopt;
}

void setEditorCursor(QWidget* field, const QTextCursor& cursor) {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
        plain->setTextCursor(cursor);
        plain->ensureCursorVisible();
    } else if (auto* rich = qobject_cast<QTextEdit*>(field)) {
        rich->setTextCursor(cursor);
        rich->ensureCursorVisible();
    }
}

WriteResult writeLine(QLineEdit& line, const QString& text) {
    static const QRegularExpression lineBreaks(QStringLiteral("\\r\\n|[\\r\\n\\x{2028}\\x{2029}]"));
    const QString oneLine = QString(text).replace(lineBreaks, QStringLiteral(" "));
    const QString before = line.text();
    const int caret = line.cursorPosition();
    const bool selected = line.hasSelectedText();
    const int selectionStart = line.selectionStart();
    const int selectionLength = line.selectionLength();
    const TextSplice::Result expected =
        TextSplice::splice(before,
                           selected ? TextSplice::Selection{selectionStart, selectionLength}
                                    : TextSplice::Selection{caret, 0},
                           oneLine);
    line.insert(oneLine);
    if (line.text() == expected.text)
        return WriteResult::done();
    // Cut short (the field's maximum length) or refused (its validator): the field goes back
    // to what the user had, as a write that went wrong elsewhere is undone.
    if (line.text() != before) {
        line.setText(before);
        if (selected)
            line.setSelection(selectionStart, selectionLength);
        else
            line.setCursorPosition(caret);
    }
    return WriteResult::failed(QStringLiteral("the field did not take the whole text"));
}

} // namespace

QWidget* QtOwnTextField::textWidget(QWidget* focus) {
    if (!focus)
        return nullptr;
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) ||
        qobject_cast<QTextEdit*>(focus))
        return focus;
    // These hand their focus on to no one: their line edit is inside.
    if (auto* combo = qobject_cast<QComboBox*>(focus))
        return combo->isEditable() ? combo->lineEdit() : nullptr;
    if (qobject_cast<QAbstractSpinBox*>(focus))
        return focus->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

QWidget* QtOwnTextField::focusedField() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    QWidget* window = QApplication::activeWindow();
    QWidget* focus = QApplication::focusWidget();
    if (!window || !focus || focus->window() != window || QApplication::activePopupWidget())
        return nullptr;
    QWidget* field = textWidget(focus);
    return field && takesText(field) ? field : nullptr;
}

OwnFocus QtOwnTextField::focus() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return OwnFocus::elsewhere;
    // An open menu or list of Vesk's has the keyboard while it is open.
    if (!QApplication::activeWindow() && !QApplication::activePopupWidget())
        return OwnFocus::elsewhere;
    return focusedField() ? OwnFocus::textField : OwnFocus::otherControl;
}

QString QtOwnTextField::textBeforeCaret() {
    QWidget* field = focusedField();
    if (!field)
        return {};
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        // What a password field holds is never read.
        if (line->echoMode() != QLineEdit::Normal)
            return {};
        const int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        return charactersBefore(line->text(), start);
    }
    std::optional<QTextCursor> cursor = editorCursor(field);
    if (!cursor)
        return {};
    const int start = cursor->selectionStart();
    QTextCursor before(cursor->document());
    before.setPosition(std::max(0, start - int(FieldEdit::kPositionsBefore)));
    before.setPosition(start, QTextCursor::KeepAnchor);
    // A paragraph's end reads as U+2029, which separates words as a line break does.
    return before.selectedText();
}

WriteResult QtOwnTextField::write(const QString& text) {
    QWidget* field = focusedField();
    if (!field)
        return WriteResult::failed(QStringLiteral("no text field of Vesk's has the focus"));
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return writeLine(*line, text);
    std::optional<QTextCursor> cursor = editorCursor(field);
    if (!cursor)
        return WriteResult::failed(QStringLiteral("the focused field has no caret"));
    // One step to undo, the selection it replaced included.
    cursor->beginEditBlock();
    cursor->insertText(text);
    cursor->endEditBlock();
    setEditorCursor(field, *cursor);
    return WriteResult::done();
}

} // namespace vesk
