#pragma once

#include "dictionary/DictionaryEntry.h"
#include "ui/style/Card.h"

class QLabel;
class QToolButton;

namespace vesk {

class LineLimitedLabel;
class WordDictionary;

// One entry of the dictionary: its star (which keeps it at the top), what is said, an arrow and
// what is written (one line, or three for a snippet, which also carries a "snippet" badge), and
// a button that deletes it at once. The buttons' accessible names say which entry they act on.
class EntryRow : public Card {
    Q_OBJECT
  public:
    EntryRow(const DictionaryEntry& entry, WordDictionary& dictionary, QWidget* parent = nullptr);

    const DictionaryEntry& entry() const { return entry_; }
    // Shows `entry` (the same entry, changed elsewhere).
    void setEntry(const DictionaryEntry& entry);

    // "star.fill" while starred, "star" otherwise.
    QString starSymbol() const;
    QColor starColour() const;

    QToolButton* starButton() const { return star_; }
    QToolButton* deleteButton() const { return delete_; }
    LineLimitedLabel* spokenLabel() const { return spoken_; }
    LineLimitedLabel* writtenLabel() const { return written_; }
    QLabel* badge() const { return badge_; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void paintIcons();

    DictionaryEntry entry_;
    QToolButton* star_ = nullptr;
    LineLimitedLabel* spoken_ = nullptr;
    LineLimitedLabel* written_ = nullptr;
    QWidget* badgeHolder_ = nullptr;
    QLabel* badge_ = nullptr;
    QToolButton* delete_ = nullptr;
};

} // namespace vesk
