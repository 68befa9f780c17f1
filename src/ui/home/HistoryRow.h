#pragma once

#include "history/HistoryItem.h"
#include "ui/style/Card.h"

#include <QEnterEvent>
#include <QLocale>

class QLabel;
class QToolButton;

namespace vesk {

class HistoryStore;

// One recent transcript: its text (selectable), its date and, for a dictation written in the
// other language, that language's code. Copy and Delete appear while the pointer is over it or
// the keyboard focus is on one of them; hidden, they stay in the Tab order and in what a screen
// reader sees, so the row works without a pointer.
class HistoryRow : public Card {
    Q_OBJECT
  public:
    HistoryRow(const HistoryItem& item, HistoryStore& history, QWidget* parent = nullptr);

    const HistoryItem& item() const { return item_; }
    bool hovering() const { return hovering_; }
    // Copy and Delete are drawn.
    bool showsActions() const;
    QToolButton* copyButton() const { return copy_; }
    QToolButton* deleteButton() const { return delete_; }
    // Nothing for an item without a target language.
    QLabel* badge() const { return badge_; }

    // The date abbreviated and the time short, in the locale's words and order: "Jan 5, 2026,
    // 3:04 PM" in English (United States), "5 ene 2026, 15:04" in Spanish (Spain).
    static QString dateText(const HistoryItem& item, const QLocale& locale = QLocale());

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void setHovering(bool hovering);
    void showActions();
    void paintIcons();

    HistoryItem item_;
    bool hovering_ = false;
    // The keyboard focus is on Copy or Delete.
    bool focused_ = false;
    QToolButton* copy_;
    QToolButton* delete_;
    QLabel* badge_ = nullptr;
};

} // namespace vesk
