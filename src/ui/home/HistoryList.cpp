/*
 * Shows the store's items as a column of rows, or a card with instructions when there are none.
 * The buttons change only the store, and its changed signal brings the result back here. Store
 * changes, a new hold key and a new key binding all end in rebuild(), which replaces every row
 * instead of comparing old with new.
 */
#include "ui/home/HistoryList.h"

#include "history/HistoryStore.h"
#include "hotkey/HotKeyCenter.h"
#include "state/Prefs.h"
#include "ui/brand/Brand.h"
#include "ui/home/HistoryRow.h"
#include "ui/home/HoldKey.h"
#include "ui/style/Card.h"
#include "ui/style/Style.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

HistoryList::HistoryList(HistoryStore& history, Prefs& prefs, QWidget* parent)
    : QWidget(parent), history_(history), prefs_(prefs), clear_(new QPushButton(tr("Clear"), this)),
      emptyCard_(new Card(0.04, 10, this)), rows_(new QVBoxLayout) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->addWidget(
        Style::label(tr("Recent"), 15, QFont::DemiBold, Style::Tone::primary, this, false));
    header->addStretch();
    // A link: accent text, no button frame; clearing asks nothing.
    clear_->setFlat(true);
    // In a dialog push buttons are auto-default, and Return could then clear the history.
    clear_->setAutoDefault(false);
    clear_->setCursor(Qt::PointingHandCursor);
    clear_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0 2px; }"
                                         "QPushButton:hover { text-decoration: underline; }")
                              .arg(Brand::accentA().name()));
    header->addWidget(clear_);
    column->addLayout(header);

    auto* empty = new QVBoxLayout(emptyCard_);
    empty->setContentsMargins(18, 18, 18, 18);
    // Left empty here: rebuild() looks for a QLabel in the card and sets its text, so another
    // label in the card could be found instead.
    empty->addWidget(
        Style::label(QString(), 13, QFont::Normal, Style::Tone::secondary, emptyCard_));
    column->addWidget(emptyCard_);

    rows_->setSpacing(8);
    column->addLayout(rows_);

    connect(clear_, &QPushButton::clicked, &history, &HistoryStore::clear);
    connect(&history, &HistoryStore::changed, this, &HistoryList::rebuild);
    connect(&prefs, &Prefs::hotKeyChanged, this, &HistoryList::rebuild);
    rebuild();
}

QString HistoryList::emptyText(const Prefs& prefs, const HotKeyCenter* keys) {
    const HoldKey key = HoldKey::of(prefs, keys);
    if (key.toggles)
        return tr("Press %1 and speak into any app.").arg(key.title);
    return tr("Hold %1 and speak into any app.").arg(key.title);
}

// Rebuilds for null too, so that the card names the chosen key again. The object must stay alive
// while the list holds it.
void HistoryList::followKeys(const HotKeyCenter* keys) {
    keys_ = keys;
    if (keys)
        connect(keys, &HotKeyCenter::keyBindingChanged, this, &HistoryList::rebuild);
    rebuild();
}

// Goes through the layout and not the list's children, among which removed rows remain until the
// event loop deletes them.
QList<HistoryRow*> HistoryList::rows() const {
    QList<HistoryRow*> result;
    for (int i = 0; i < rows_->count(); ++i)
        if (auto* row = qobject_cast<HistoryRow*>(rows_->itemAt(i)->widget()))
            result << row;
    return result;
}

void HistoryList::rebuild() {
    // Old rows leave the layout at once and are deleted once control returns to the event
    // loop: a row's own Delete button may be what changed the store.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // Frees only the layout's item; the row itself is still waiting for its deferred deletion.
        delete item;
    }
    const QList<HistoryItem>& items = history_.items();
    // "Clear" and the card are opposites: one of them is visible at a time.
    clear_->setVisible(!items.isEmpty());
    emptyCard_->setVisible(items.isEmpty());
    // Set even while the card is hidden, so the text already names the current key when the last
    // item goes.
    emptyCard_->findChild<QLabel*>()->setText(emptyText(prefs_, keys_));
    // Nothing is sorted here: the order shown is the store's. Each row is a new widget, so focus
    // on an old row does not carry over.
    for (const HistoryItem& item : items)
        rows_->addWidget(new HistoryRow(item, history_, this));
}

} // namespace vesk
