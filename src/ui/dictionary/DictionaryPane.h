#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QScrollArea;

namespace vesk {

class AddForm;
class EntryList;
class WordDictionary;

// The Hub's Dictionary section: the words Vesk keeps getting wrong and what to write instead,
// and snippets that expand a short phrase into a block of text. A form adds entries, a search
// narrows the list, each row stars or deletes its entry; everything else is the dictionary's.
// The form and the search start empty each time the section is shown. When the dictionary cannot
// be written (a full disk), a line under the form says so until it can.
class DictionaryPane : public QWidget {
    Q_OBJECT
  public:
    explicit DictionaryPane(WordDictionary& dictionary, QWidget* parent = nullptr);

    AddForm* form() const { return form_; }
    QLineEdit* searchField() const { return search_; }
    EntryList* list() const { return list_; }
    // Says why the dictionary could not be saved, while it cannot.
    QLabel* saveProblem() const { return saveProblem_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void showSaveProblem();

    WordDictionary& dictionary_;
    AddForm* form_;
    QLabel* saveProblem_;
    QLineEdit* search_;
    EntryList* list_;
    QScrollArea* scroll_;
};

} // namespace vesk
