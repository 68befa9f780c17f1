/*
 * Builds the Hub's left column and ties it to the dictation state and the current section. A
 * checked row sets the selection, and the selection's signal comes back to check the matching row,
 * so a section chosen elsewhere shows here too. The dot takes another path: a change of phase or
 * of a permission makes it read both again.
 */
#include "ui/hub/HubSidebar.h"

#include "state/AppState.h"
#include "ui/hub/HubSelection.h"
#include "ui/hub/SectionButton.h"
#include "ui/hub/StatusDot.h"
#include "ui/style/Style.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vesk {

HubSidebar::HubSidebar(AppState& state, HubSelection& selection, QWidget* parent)
    : QWidget(parent), state_(state), dot_(new StatusDot(this)) {
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    // The window manager draws the title bar above, so the header needs no room for buttons.
    header->setContentsMargins(18, 22, 18, 18);
    header->setSpacing(8);
    header->addWidget(dot_, 0, Qt::AlignVCenter);
    header->addWidget(
        Style::label(QStringLiteral("Vesk"), 20, QFont::Bold, Style::Tone::primary, this, false));
    header->addStretch();
    column->addLayout(header);

    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(10, 0, 10, 0);
    rows->setSpacing(2);
    for (const HubSection section : HubSections::all) {
        auto* button = new SectionButton(section, this);
        buttons_[section] = button;
        rows->addWidget(button);
        // Selected on `toggled`, not `clicked`: an assistive technology's Toggle action checks
        // the button without clicking it. The buttons are exclusive, so the checked one cannot be
        // unchecked, by a click or otherwise.
        connect(button, &SectionButton::toggled, this, [&selection, section](bool checked) {
            // The row that loses the check also emits toggled, with false, and must not select its
            // own section.
            if (checked)
                selection.setSection(section);
        });
    }
    column->addLayout(rows);
    column->addStretch();

    auto* footer = Style::label(
        QCoreApplication::translate("HubSidebar", "Free. Unlimited. On this computer."), 11,
        QFont::Normal, Style::Tone::secondary, this);
    footer->setContentsMargins(18, 0, 18, 18);
    column->addWidget(footer);

    // The dot's colour depends on the phase and the permissions together, so all four signals lead
    // to one slot that reads both.
    connect(&state, &AppState::phaseChanged, this, &HubSidebar::showPhase);
    connect(&state, &AppState::micGrantedChanged, this, &HubSidebar::showPhase);
    connect(&state, &AppState::speechGrantedChanged, this, &HubSidebar::showPhase);
    connect(&state, &AppState::accessibilityGrantedChanged, this, &HubSidebar::showPhase);
    connect(&selection, &HubSelection::sectionChanged, this, &HubSidebar::showSection);
    // The signals report only later changes, so the first state is set by hand. Checking the first
    // row runs the handler above, which stores the section already current and stops there.
    showPhase();
    showSection(selection.section());
}

void HubSidebar::showPhase() {
    dot_->set(state_.phase(), state_.missingPermission().has_value());
}

void HubSidebar::showSection(HubSection section) {
    // Qt refuses to uncheck the checked button of an exclusive group. Going from Home to Settings,
    // the false for Home does nothing; checking Settings then clears Home.
    for (const auto& [each, button] : buttons_)
        button->setChecked(each == section);
}

void HubSidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Style::sidebarBackground(palette()));
}

} // namespace vesk
