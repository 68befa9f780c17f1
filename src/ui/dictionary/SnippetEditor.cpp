#include "ui/dictionary/SnippetEditor.h"

#include "ui/style/Style.h"

#include <QEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace vesk {

SnippetEditor::SnippetEditor(QWidget* parent) : QWidget(parent), editor_(new QPlainTextEdit(this)) {
    setFixedHeight(kHeight);
    setFocusProxy(editor_);
    auto* inside = new QVBoxLayout(this);
    // Inside the one-pixel frame, clear of its rounded corners.
    inside->setContentsMargins(3, 2, 2, 2);
    inside->addWidget(editor_);
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setFont(Style::font(12));
    editor_->setTabChangesFocus(true);
    editor_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The frame's fill shows through the editor.
    editor_->viewport()->setAutoFillBackground(false);
    editor_->setAutoFillBackground(false);
    editor_->installEventFilter(this);
}

bool SnippetEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void SnippetEditor::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor stroke = editor_->hasFocus() ? palette().color(QPalette::Highlight)
                                              : Style::primary(palette(), 0.15);
    painter.setPen(QPen(stroke, 1.0));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawRoundedRect(frame, 6, 6);
}

} // namespace vesk
