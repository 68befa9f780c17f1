#include "ui/settings/SettingsSection.h"

#include "ui/style/Card.h"
#include "ui/style/Style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vesk {

// Lays out a section as a title above a card and stacks the added controls inside that card. The
// members are set in declaration order, which matters because cardLayout_ is installed on card_.
SettingsSection::SettingsSection(const QString& title, QWidget* parent)
    : QWidget(parent),
      title_(Style::label(title, 13, QFont::DemiBold, Style::Tone::secondary, this)),
      card_(new Card(0.05, 12, this)), cardLayout_(new QVBoxLayout(card_)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(title_);
    column->addWidget(card_);
    cardLayout_->setContentsMargins(14, 14, 14, 14);
    cardLayout_->setSpacing(8);
    title_->setAccessibleName(title);
}

void SettingsSection::add(QWidget* content) {
    // The layout makes `content` a child of the card, so callers may create it with another
    // parent, such as the section.
    cardLayout_->addWidget(content);
}

QString SettingsSection::title() const {
    return title_->text();
}

} // namespace vesk
