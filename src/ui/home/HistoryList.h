#pragma once

#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace vesk {

class Card;
class HistoryRow;
class HistoryStore;
class Prefs;

// "Recent": the history, newest first, with "Clear" while there is any; an empty card saying
// how to start when there is none. Rebuilt whenever the store changes.
class HistoryList : public QWidget {
    Q_OBJECT
  public:
    HistoryList(HistoryStore& history, Prefs& prefs, QWidget* parent = nullptr);

    static QString emptyText(const Prefs& prefs);

    QPushButton* clearButton() const { return clear_; }
    Card* emptyCard() const { return emptyCard_; }
    QList<HistoryRow*> rows() const;

  private:
    void rebuild();

    HistoryStore& history_;
    Prefs& prefs_;
    QPushButton* clear_;
    Card* emptyCard_;
    QVBoxLayout* rows_;
};

} // namespace vesk
