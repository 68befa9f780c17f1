#pragma once

#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace vesk {

class Card;
class HistoryRow;
class HistoryStore;
class HotKeyCenter;
class Prefs;

// "Recent": the history, newest first, with "Clear" while there is any; an empty card saying
// how to start when there is none. Rebuilt whenever the store changes.
class HistoryList : public QWidget {
    Q_OBJECT
  public:
    HistoryList(HistoryStore& history, Prefs& prefs, QWidget* parent = nullptr);

    // "Hold Right Alt and speak into any app.", with the key the desktop really bound.
    static QString emptyText(const Prefs& prefs, const HotKeyCenter* keys = nullptr);
    // Names the key the running hotkeys bound (null: the chosen key).
    void followKeys(const HotKeyCenter* keys);

    QPushButton* clearButton() const { return clear_; }
    Card* emptyCard() const { return emptyCard_; }
    QList<HistoryRow*> rows() const;

  private:
    void rebuild();

    HistoryStore& history_;
    Prefs& prefs_;
    const HotKeyCenter* keys_ = nullptr;
    QPushButton* clear_;
    Card* emptyCard_;
    QVBoxLayout* rows_;
};

} // namespace vesk
