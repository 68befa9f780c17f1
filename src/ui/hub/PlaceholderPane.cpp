/*
 * Fills a pane with a title and a line saying the section comes later; HubWindowController uses it
 * where the factory gives no pane.
 */
#include "ui/hub/PlaceholderPane.h"

#include "ui/style/Style.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace vesk {

PlaceholderPane::PlaceholderPane(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(34, 34, 34, 34);
    column->setSpacing(6);
    column->addWidget(Style::label(title, 38, QFont::Bold, Style::Tone::primary, this));
    column->addWidget(Style::label(
        QCoreApplication::translate("PlaceholderPane", "This section comes in a later version."),
        14, QFont::Normal, Style::Tone::secondary, this));
    // Takes the spare height, so both labels stay at the top.
    column->addStretch();
}

} // namespace vesk
