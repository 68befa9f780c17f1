#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vesk {

class FramedField;
class SnippetEditor;
class WordDictionary;

// The Dictionary pane's form: what the user says, what Vesk writes instead (one line, or a
// snippet's several lines once "Snippet" is ticked; the text typed stays when it switches), and
// "Add". Return anywhere in the form but the snippet editor adds, as the window's default
// button would. After an entry is added the two texts are emptied and "Snippet" stays as it
// is, so several snippets can be entered in a row; an entry the dictionary refuses stays as
// typed, to be corrected.
class AddForm : public QWidget {
    Q_OBJECT
  public:
    explicit AddForm(WordDictionary& dictionary, QWidget* parent = nullptr);

    QString spoken() const { return spoken_; }
    QString written() const { return written_; }
    bool isSnippet() const;

    // "Add" is enabled when neither text is empty once spaces and tabs are trimmed from its
    // ends; line breaks count, so a snippet of empty lines can be added.
    static bool canAdd(const QString& spoken, const QString& written);

    // Adds the entry as typed; false when the dictionary refused it.
    bool add();
    // Empties both texts and unticks "Snippet".
    void reset();

    QLineEdit* spokenField() const { return spokenField_; }
    QLineEdit* writtenField() const { return writtenField_; }
    SnippetEditor* snippetEditor() const { return snippetEditor_; }
    QPlainTextEdit* snippetText() const;
    QCheckBox* snippetBox() const { return snippetBox_; }
    QPushButton* addButton() const { return addButton_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void setWritten(const QString& written);
    void showWrittenEditor();
    void updateAddButton();

    WordDictionary& dictionary_;
    QString spoken_;
    QString written_;
    QLineEdit* spokenField_;
    // Made in reading order: Tab follows the order in which the fields joined the window.
    FramedField* spokenFrame_;
    QLineEdit* writtenField_;
    FramedField* writtenFrame_;
    SnippetEditor* snippetEditor_;
    QCheckBox* snippetBox_;
    QPushButton* addButton_;
};

} // namespace vesk
