/*
 * Lays out one wrapping label inside a card painted by the base class; the label is the only store
 * of the text.
 */
#include "ui/style/EmptyCard.h"

#include "ui/style/Style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vesk {

EmptyCard::EmptyCard(const QString& text, QWidget* parent)
    : Card(0.04, 10, parent),
      label_(Style::label(text, 13, QFont::Normal, Style::Tone::secondary, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->addWidget(label_);
}

void EmptyCard::setText(const QString& text) {
    label_->setText(text);
}

QString EmptyCard::text() const {
    return label_->text();
}

} // namespace vesk
