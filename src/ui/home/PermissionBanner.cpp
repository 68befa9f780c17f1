/*
 * Keeps a list of rows in step with three grants. A change to any of them runs refresh, which
 * throws away the old rows, asks rows() what is missing now and builds a label and a button for
 * each answer. The banner hides itself when that answer is empty.
 */
#include "ui/home/PermissionBanner.h"

#include "state/AppState.h"
#include "state/Permissions.h"
#include "ui/brand/Brand.h"
#include "ui/style/Style.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

PermissionBanner::PermissionBanner(AppState& state, Permissions& permissions, QWidget* parent)
    : Card(0, 12, parent), state_(state), permissions_(permissions), rows_(new QVBoxLayout) {
    setTint(Brand::danger());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    column->addWidget(Style::label(tr("Vesk needs a few permissions"), 14, QFont::DemiBold,
                                   Style::Tone::primary, this));
    rows_->setSpacing(10);
    column->addLayout(rows_);
    connect(&state, &AppState::micGrantedChanged, this, &PermissionBanner::refresh);
    connect(&state, &AppState::speechGrantedChanged, this, &PermissionBanner::refresh);
    connect(&state, &AppState::accessibilityGrantedChanged, this, &PermissionBanner::refresh);
    refresh();
}

// The desktop never asks the user about the microphone or the recogniser (there is nothing to
// "allow"), so every row leads to the place that fixes it.
std::vector<PermissionBanner::Row> PermissionBanner::rows(const AppState& state,
                                                          Permissions& permissions) {
    // The checks are independent, so their order here is the order on screen: with only the
    // microphone granted, the result is speech, then accessibility. The actions hold a reference
    // to permissions, which must outlive the rows and the buttons made from them.
    std::vector<Row> result;
    if (!state.micGranted())
        result.push_back({AppState::grantMicrophoneMessage(), tr("Open"),
                          [&permissions] { permissions.openMicrophoneSettings(); }});
    if (!state.speechGranted())
        result.push_back({tr("Vesk turns speech into text on this computer, and its speech "
                             "recogniser is not installed. Install it with the package manager."),
                          tr("Open"), [&permissions] { permissions.openSpeechSettings(); }});
    if (!state.accessibilityGranted())
        result.push_back({tr("Vesk needs Accessibility to type into other apps: the desktop's "
                             "accessibility bus, and a keyboard it can watch. It does not read "
                             "your screen."),
                          tr("Open"), [&permissions] { permissions.requestAccessibility(); }});
    return result;
}

void PermissionBanner::refresh() {
    // takeAt hands each item over to the caller, so it has to be deleted here. Each row is itself
    // a layout, and deleting a layout leaves its widgets alive as children of the banner. They are
    // therefore deleted one by one first, or old labels and buttons would stay on screen under the
    // new rows.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QLayout* layout = item->layout()) {
            while (QLayoutItem* inner = layout->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete item;
    }
    // Rebuilt from the current state, so it does not matter which grant changed or how many did.
    const std::vector<Row> missing = rows(state_, permissions_);
    setVisible(!missing.empty());
    for (const Row& each : missing) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        // The stretch gives the text all the width the button does not need.
        row->addWidget(Style::label(each.text, 12, QFont::Normal, Style::Tone::primary, this), 1);
        QPushButton* button = Style::button(each.button, this);
        // The connection keeps its own copy of the action, so it still works after the local list
        // is gone at the end of this method.
        connect(button, &QPushButton::clicked, this, each.action);
        row->addWidget(button, 0, Qt::AlignVCenter);
        rows_->addLayout(row);
    }
}

} // namespace vesk
