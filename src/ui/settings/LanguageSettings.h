#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace vesk {

class AppState;
class ChoicePicker;
class LanguageAvailability;
class Prefs;

// The Language section: the speech language; under PocketSphinx the two languages of the mixed
// choice, which languages this computer has a model for ("Check again" scans anew) and where a
// model for another language goes; under Whisper a note on how it treats the language.
class LanguageSettings : public QWidget {
    Q_OBJECT
  public:
    struct Collaborators {
        Prefs& prefs;
        AppState& state;
        LanguageAvailability& languages;
        // Where Vesk looks for the PocketSphinx models the user adds, and how it is opened.
        QString speechModelsFolder;
        std::function<void(const QString& folder)> openFolder;
        // The system's locale identifier, for the language Whisper is held to under "system".
        QString systemLocale;
    };

    explicit LanguageSettings(const Collaborators& with, QWidget* parent = nullptr);

    ChoicePicker* languagePicker() const { return language_; }
    ChoicePicker* firstPicker() const { return first_; }
    ChoicePicker* secondPicker() const { return second_; }
    QLabel* mixedNote() const { return mixedNote_; }
    QLabel* whisperNote() const { return whisperNote_; }
    QLabel* summary() const { return summary_; }
    QPushButton* checkAgainButton() const { return checkAgain_; }
    QPushButton* modelsFolderButton() const { return openModels_; }
    // The PocketSphinx block: the divider, the summary and its buttons, the folder note.
    QWidget* pocketSphinxBlock() const { return pocketSphinx_; }

  private:
    void refresh();

    Collaborators with_;
    ChoicePicker* language_;
    ChoicePicker* first_;
    ChoicePicker* second_;
    QLabel* mixedNote_;
    QLabel* whisperNote_;
    QWidget* pocketSphinx_;
    QLabel* summary_;
    QPushButton* checkAgain_;
    QPushButton* openModels_;
};

} // namespace vesk
