/*
 * Presents the app's phase as a dot, a headline and a detail line, with a button to the
 * walkthrough until onboarding is complete. The wording comes from StatusText; this card decides
 * only when to ask for it again, which is on a change of state, settings or key binding.
 */
#include "ui/home/StatusCard.h"

#include "hotkey/HotKeyCenter.h"
#include "state/AppState.h"
#include "state/Prefs.h"
#include "ui/home/StatusText.h"
#include "ui/hub/StatusDot.h"
#include "ui/style/Style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

StatusCard::StatusCard(AppState& state, Prefs& prefs, std::function<void()> showWalkthrough,
                       QWidget* parent)
    : Card(0.05, 12, parent), state_(state), prefs_(prefs), dot_(new StatusDot(this)),
      headline_(Style::label(QString(), 14, QFont::DemiBold, Style::Tone::primary, this)),
      detail_(Style::label(QString(), 12, QFont::Normal, Style::Tone::secondary, this)),
      walkthrough_(new QPushButton(tr("Open the walkthrough"), this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    // The dot sits 5 pixels down, level with the headline's first line.
    auto* dotHolder = new QWidget(this);
    // The holder has no layout, so its size is set by hand: a dot 8 pixels high needs 13, or its
    // lower edge would be cut off.
    dotHolder->setFixedSize(dot_->width(), dot_->height() + 5);
    // move counts from the parent's corner, so the dot has to belong to the holder first.
    dot_->setParent(dotHolder);
    dot_->move(0, 5);
    row->addWidget(dotHolder, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    lines->addWidget(headline_);
    lines->addWidget(detail_);
    lines->addSpacing(5);
    lines->addWidget(walkthrough_, 0, Qt::AlignLeft);
    row->addLayout(lines, 1);
    // The callback may be empty, in which case a click does nothing.
    connect(walkthrough_, &QPushButton::clicked, this,
            [showWalkthrough = std::move(showWalkthrough)] {
                if (showWalkthrough)
                    showWalkthrough();
            });

    connect(&state, &AppState::changed, this, &StatusCard::refresh);
    connect(&prefs, &Prefs::changed, this, &StatusCard::refresh);
    refresh();
}

// The pointer is kept and read at later refreshes, so the hotkeys must outlive the card's use of
// them. The refresh at the end replaces texts already written without them.
void StatusCard::followKeys(const HotKeyCenter* keys) {
    keys_ = keys;
    if (keys)
        connect(keys, &HotKeyCenter::keyBindingChanged, this, &StatusCard::refresh);
    refresh();
}

QString StatusCard::headline() const {
    return headline_->text();
}

QString StatusCard::detail() const {
    return detail_->text();
}

// Dot and texts are read in one pass, so they describe the same moment.
void StatusCard::refresh() {
    dot_->set(state_.phase(), state_.missingPermission().has_value());
    headline_->setText(StatusText::headline(state_, prefs_, keys_));
    detail_->setText(StatusText::detail(state_, prefs_, keys_));
    walkthrough_->setVisible(!prefs_.onboardingComplete());
}

} // namespace vesk
