/*
 * Keeps one row widget for each entry that matches the query. A change of the dictionary, a new
 * query and a new focus fallback all run the same pass, refresh(): it reuses rows by entry id,
 * refills the layout in the dictionary's order, drops the rows left over, then rebuilds the tab
 * chain and repairs the focus. Between passes the id map and the layout hold the same rows.
 */
#include "ui/dictionary/EntryList.h"

#include "dictionary/WordDictionary.h"
#include "ui/dictionary/EntryRow.h"
#include "ui/style/EmptyCard.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

EntryList::EntryList(WordDictionary& dictionary, QWidget* parent)
    : QWidget(parent), dictionary_(dictionary), rows_(new QVBoxLayout),
      emptyCard_(new EmptyCard(QString(), this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(emptyCard_);
    rows_->setSpacing(6);
    column->addLayout(rows_);
    column->addStretch();
    connect(&dictionary, &WordDictionary::changed, this, &EntryList::refresh);
    refresh();
}

void EntryList::setQuery(const QString& query) {
    if (query_ == query)
        return;
    query_ = query;
    refresh();
}

// Refreshes because the tab chain of the rows begins at this widget.
void EntryList::setFocusFallback(QWidget* widget) {
    focusFallback_ = widget;
    refresh();
}

QString EntryList::emptyText(const QString& query) {
    return query.isEmpty() ? tr("No entries yet.") : tr("Nothing matches “%1”.").arg(query);
}

// Read from the layout, so the result is in the order shown and leaves out rows that wait for
// deletion.
QList<EntryRow*> EntryList::rows() const {
    QList<EntryRow*> result;
    for (int i = 0; i < rows_->count(); ++i)
        if (auto* row = qobject_cast<EntryRow*>(rows_->itemAt(i)->widget()))
            result << row;
    return result;
}

void EntryList::refresh() {
    // Taken before the layout is emptied, since rows() reads it. The index found below is the
    // focused row's old place, or -1 when the focus is outside the rows.
    const QList<EntryRow*> before = rows();
    QWidget* focused = window()->focusWidget();
    qsizetype focusedIndex = -1;
    for (qsizetype i = 0; i < before.size(); ++i)
        if (before[i]->isAncestorOf(focused))
            focusedIndex = i;

    // Rows are kept by entry; the layout is refilled in the dictionary's order.
    QHash<QUuid, EntryRow*> kept;
    QList<EntryRow*> ordered;
    for (const DictionaryEntry& entry : dictionary_.matches(query_)) {
        // Taking the row out of the map leaves there, after the loop, just the rows whose entries
        // are gone or no longer match.
        EntryRow* row = rowsById_.take(entry.id);
        if (row)
            row->setEntry(entry);
        else
            row = new EntryRow(entry, dictionary_, this);
        kept.insert(entry.id, row);
        ordered << row;
    }
    // Deletes the layout items only; the row widgets stay children of the list.
    while (QLayoutItem* item = rows_->takeAt(0))
        delete item;
    for (EntryRow* row : std::as_const(ordered)) {
        rows_->addWidget(row);
        row->show();
    }
    const bool focusLost = focusedIndex >= 0 && !kept.values().contains(before[focusedIndex]);
    // Rows of entries that are gone leave at once and are deleted once control is back in the
    // event loop: a row's own Delete button may be what removed its entry.
    for (EntryRow* gone : std::as_const(rowsById_)) {
        gone->hide();
        gone->deleteLater();
    }
    rowsById_ = kept;

    emptyCard_->setVisible(ordered.isEmpty());
    emptyCard_->setText(emptyText(query_));

    // Tab goes through the rows in the order they are shown.
    QWidget* previous = focusFallback_;
    // Each call puts its second widget right behind its first, so the chain is built front to
    // back: fallback, star, delete, next star.
    for (EntryRow* row : std::as_const(ordered)) {
        if (previous)
            setTabOrder(previous, row->starButton());
        setTabOrder(row->starButton(), row->deleteButton());
        previous = row->deleteButton();
    }
    if (focusLost) {
        // The old index now belongs to the row that moved up. With three rows and the last one (2)
        // removed, qMin(2, 1) picks the new last row.
        if (!ordered.isEmpty())
            ordered.at(qMin(focusedIndex, ordered.size() - 1))
                ->deleteButton()
                ->setFocus(Qt::OtherFocusReason);
        else if (focusFallback_)
            focusFallback_->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace vesk
