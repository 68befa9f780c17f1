#pragma once

#include <QHash>
#include <QUuid>
#include <QWidget>

class QVBoxLayout;

namespace vesk {

class EmptyCard;
class EntryRow;
class WordDictionary;

// The entries the dictionary finds for the search, in its order, one row each; an empty card
// when it finds none. Follows every change of the dictionary, whoever made it. A row stays the
// same widget while its entry lives, so the keyboard focus stays on a star that moves the row to
// the top; when the focused row goes, the focus moves to the row that takes its place.
class EntryList : public QWidget {
    Q_OBJECT
  public:
    explicit EntryList(WordDictionary& dictionary, QWidget* parent = nullptr);

    QString query() const { return query_; }
    void setQuery(const QString& query);
    // Where the focus goes when the last row goes.
    void setFocusFallback(QWidget* widget);

    // "No entries yet." for no query, otherwise "Nothing matches “query”.".
    static QString emptyText(const QString& query);

    QList<EntryRow*> rows() const;
    EmptyCard* emptyCard() const { return emptyCard_; }

  private:
    void refresh();

    WordDictionary& dictionary_;
    QString query_;
    QHash<QUuid, EntryRow*> rowsById_;
    QVBoxLayout* rows_;
    EmptyCard* emptyCard_;
    QWidget* focusFallback_ = nullptr;
};

} // namespace vesk
