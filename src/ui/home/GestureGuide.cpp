/*
 * Shows the two gestures as rows, key caps beside a title and a detail, and keeps them in step
 * with the hold key and the language pair. The constructor builds the fixed parts and leaves the
 * changing texts and the caps to refresh(). That runs once at the start, on each signal from the
 * preferences, and when the running hotkeys are handed over or report another binding.
 */
#include "ui/home/GestureGuide.h"

#include "hotkey/HotKeyCenter.h"
#include "state/Prefs.h"
#include "stt/Languages.h"
#include "ui/home/HoldKey.h"
#include "ui/home/KeyCap.h"
#include "ui/style/Style.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Replaces the caps in a holder, which must already have its QHBoxLayout with a stretch at the
// end. Deleting a cap also takes it out of the layout, so the stretch is alone again and the new
// caps go in before it: two taps take places 0 and 1 and push the stretch to 2.
void fillCaps(QWidget* holder, int taps, const QString& glyph) {
    for (KeyCap* old : holder->findChildren<KeyCap*>(Qt::FindDirectChildrenOnly))
        delete old;
    auto* layout = static_cast<QHBoxLayout*>(holder->layout());
    for (int i = 0; i < taps; ++i)
        layout->insertWidget(i, new KeyCap(glyph, holder));
}

} // namespace

GestureGuide::GestureGuide(Prefs& prefs, QWidget* parent)
    : QWidget(parent), prefs_(prefs),
      holdTitle_(Style::label(QString(), 13, QFont::DemiBold, Style::Tone::primary, this)),
      holdDetail_(Style::label(tr("Writes what you said, in the language you said it."), 12,
                               QFont::Normal, Style::Tone::secondary, this)),
      doubleTitle_(Style::label(QString(), 13, QFont::DemiBold, Style::Tone::primary, this)),
      doubleDetail_(Style::label(QString(), 12, QFont::Normal, Style::Tone::secondary, this)),
      holdCaps_(new QWidget(this)), doubleCaps_(new QWidget(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Both holders need their layout before the first refresh(), because fillCaps() inserts into
    // it. The stretch keeps a single cap at the leading edge of a holder wide enough for two.
    for (QWidget* caps : {holdCaps_, doubleCaps_}) {
        auto* layout = new QHBoxLayout(caps);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        layout->addStretch();
    }
    column->addWidget(row(1, holdTitle_, holdDetail_));
    column->addWidget(row(2, doubleTitle_, doubleDetail_));
    column->addWidget(Style::label(tr("Tap once, then press again and keep holding while you "
                                      "speak. A different sound tells you translation is on."),
                                   11, QFont::Normal, Style::Tone::secondary, this));
    connect(&prefs, &Prefs::hotKeyChanged, this, &GestureGuide::refresh);
    // Either half of the pair changes the translation detail, so both signals are followed.
    connect(&prefs, &Prefs::pairAChanged, this, &GestureGuide::refresh);
    connect(&prefs, &Prefs::pairBChanged, this, &GestureGuide::refresh);
    refresh();
}

// Here the number of taps only chooses the holder, 1 for holding and otherwise double-tapping;
// refresh() puts the caps in. Adding the widgets to these layouts moves them from the guide into
// the row's own widget.
QWidget* GestureGuide::row(int taps, QLabel* title, QLabel* detail) {
    auto* result = new QWidget(this);
    auto* layout = new QHBoxLayout(result);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QWidget* caps = taps == 1 ? holdCaps_ : doubleCaps_;
    layout->addWidget(caps, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(title);
    text->addWidget(detail);
    layout->addLayout(text, 1);
    return result;
}

QString GestureGuide::pair(const Prefs& prefs) {
    return Languages::displayName(prefs.pairA()) + QStringLiteral(" ↔ ") +
           Languages::displayName(prefs.pairB());
}

QString GestureGuide::holdTitle() const {
    return holdTitle_->text();
}

QString GestureGuide::doubleTitle() const {
    return doubleTitle_->text();
}

QString GestureGuide::doubleDetail() const {
    return doubleDetail_->text();
}

// The single cap comes first, then the two of the double-tap. Every refresh() makes new caps, so
// the pointers must not be kept across a change.
QList<KeyCap*> GestureGuide::caps() const {
    return holdCaps_->findChildren<KeyCap*>() + doubleCaps_->findChildren<KeyCap*>();
}

// The pointer is kept and handed on at each refresh(), so the object must stay alive while the
// guide uses it. Null makes no connection but still refreshes, which brings the chosen key back.
void GestureGuide::followKeys(const HotKeyCenter* keys) {
    keys_ = keys;
    if (keys)
        connect(keys, &HotKeyCenter::keyBindingChanged, this, &GestureGuide::refresh);
    refresh();
}

void GestureGuide::refresh() {
    const HoldKey key = HoldKey::of(prefs_, keys_);
    holdTitle_->setText(key.toggles ? tr("Press %1 to start, and again to finish").arg(key.title)
                                    : tr("Hold %1").arg(key.title));
    doubleTitle_->setText(tr("Double-tap, then hold %1").arg(key.title));
    doubleDetail_->setText(tr("Writes it in the other language: %1.").arg(pair(prefs_)));
    // A key the desktop bound is shown by its name (F13), the chosen one by its symbol.
    const QString glyph = key.bound ? key.title : KeyCap::glyph(prefs_.hotKey());
    fillCaps(holdCaps_, 1, glyph);
    fillCaps(doubleCaps_, 2, glyph);
    // Both rows' caps take one column, at least 56 wide, so the titles line up.
    const int width = qMax(56, 2 * KeyCap(glyph).sizeHint().width() + 4);
    holdCaps_->setFixedWidth(width);
    doubleCaps_->setFixedWidth(width);
}

} // namespace vesk
