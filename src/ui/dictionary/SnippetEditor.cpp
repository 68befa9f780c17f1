/*
 * Sets up a plain text editor of fixed height inside a frame, wrapping long lines at its width
 * instead of scrolling sideways.
 */
#include "ui/dictionary/SnippetEditor.h"

#include "ui/style/Style.h"

#include <QPlainTextEdit>

namespace vesk {

SnippetEditor::SnippetEditor(QWidget* parent) : FramedField(new QPlainTextEdit, parent) {
    setFixedHeight(kHeight);
    QPlainTextEdit* text = editor();
    text->setFont(Style::font(12));
    text->setTabChangesFocus(true);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// The cast relies on the constructor having given the base a QPlainTextEdit.
QPlainTextEdit* SnippetEditor::editor() const {
    return static_cast<QPlainTextEdit*>(field());
}

} // namespace vesk
