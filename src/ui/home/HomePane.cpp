/*
 * Builds the Hub's Home page as one scrolling column and hands each block the shared objects it
 * works from. All wiring happens in the constructor; afterwards the blocks update themselves, and
 * the pane only passes on a Whisper card and starts the first shortcut-clash check when it is
 * shown.
 */
#include "ui/home/HomePane.h"

#include "ui/brand/Brand.h"
#include "ui/home/GestureGuide.h"
#include "ui/home/HistoryList.h"
#include "ui/home/LanguageBanner.h"
#include "ui/home/PermissionBanner.h"
#include "ui/home/StatusCard.h"
#include "ui/hub/HubSection.h"
#include "ui/style/Card.h"
#include "ui/style/Style.h"
#include "ui/style/WheelGuard.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vesk {

namespace {

constexpr int kHomeMargin = 34;
constexpr int kHomeColumnWidth = 640;

} // namespace

HomePane::HomePane(const Collaborators& with, QWidget* parent) : QScrollArea(parent) {
    // Transparent: the Hub draws the pane background.
    setFrameShape(QFrame::NoFrame);
    // The page takes the viewport's width, so with the horizontal bar off long text has to wrap
    // instead of scrolling sideways.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAccessibleName(HubSections::title(HubSection::home));
    viewport()->setAutoFillBackground(false);

    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(kHomeMargin, kHomeMargin, kHomeMargin, kHomeMargin);
    auto* holder = new QWidget(page);
    holder->setMaximumWidth(kHomeColumnWidth);
    outer->addWidget(holder, 1);
    // Takes the width the capped holder cannot use, which keeps the column at the left. In a
    // 900-pixel viewport the margins leave 832: the holder gets 640 and this stretch 192.
    outer->addStretch(0);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* title = new QVBoxLayout;
    title->setSpacing(6);
    title->addWidget(
        Style::label(QStringLiteral("Vesk bien."), 38, QFont::Bold, Style::Tone::primary, holder));
    title->addWidget(
        Style::label(Brand::hubSubhead(), 14, QFont::Normal, Style::Tone::secondary, holder));
    column->addLayout(title);

    permissionBanner_ = new PermissionBanner(with.state, with.permissions, holder);
    languageBanner_ = new LanguageBanner(with.state, with.prefs, with.permissions, holder);
    clashBanner_ = new ShortcutClashBanner(with.prefs, with.launcher, with.clashCheck, holder);
    statusCard_ = new StatusCard(with.state, with.prefs, with.showWalkthrough, holder);
    column->addWidget(permissionBanner_);
    column->addWidget(languageBanner_);
    column->addWidget(clashBanner_);
    column->addWidget(statusCard_);

    auto* gestures = new Card(0.05, 12, holder);
    auto* gesturesColumn = new QVBoxLayout(gestures);
    gesturesColumn->setContentsMargins(14, 14, 14, 14);
    gesturesColumn->setSpacing(10);
    gesturesColumn->addWidget(
        Style::label(QCoreApplication::translate("HomePane", "Two ways to talk"), 15,
                     QFont::DemiBold, Style::Tone::primary, gestures));
    gestureGuide_ = new GestureGuide(with.prefs, gestures);
    gesturesColumn->addWidget(gestureGuide_);
    column->addWidget(gestures);

    historyList_ = new HistoryList(with.history, with.prefs, holder);
    // Without running hotkeys the three widgets are never told to follow any. The pointer is only
    // passed on; the pane neither keeps nor owns it.
    if (with.keys) {
        statusCard_->followKeys(with.keys);
        gestureGuide_->followKeys(with.keys);
        historyList_->followKeys(with.keys);
    }
    column->addWidget(historyList_);
    // Absorbs spare height, so the blocks stay together at the top when the page is shorter than
    // the viewport.
    column->addStretch();
    setWidget(page);
    // Scrolling the page never changes a control that passes under the pointer.
    WheelGuard::install(this);
}

void HomePane::setWhisperCard(QWidget* card) {
    languageBanner_->setWhisperCard(card);
}

void HomePane::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // Qt sends a show event each time the pane reappears, for example after another section was
    // selected. The flag limits this check to the first one; later checks are the banner's own.
    if (!clashChecked_) {
        clashChecked_ = true;
        clashBanner_->check();
    }
}

} // namespace vesk
