#pragma once

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace vesk {

class Prefs;

// The App section: the floating bar always shown, the start and stop ticks, starting at login,
// the walkthrough again, and where the user's words are kept (with a button that opens it).
class AppSettings : public QWidget {
    Q_OBJECT
  public:
    struct Collaborators {
        Prefs& prefs;
        // Shows the permission walkthrough.
        std::function<void()> showWalkthrough;
        // The folder that holds the dictionary and the history, and how it is opened.
        QString wordsFolder;
        std::function<void(const QString& folder)> openFolder;
    };

    explicit AppSettings(const Collaborators& with, QWidget* parent = nullptr);

    QCheckBox* barToggle() const { return bar_; }
    QCheckBox* soundsToggle() const { return sounds_; }
    QCheckBox* loginToggle() const { return login_; }
    QPushButton* walkthroughButton() const { return walkthrough_; }
    QPushButton* folderButton() const { return folder_; }
    QLabel* wordsNote() const { return words_; }

  private:
    QCheckBox* bar_;
    QCheckBox* sounds_;
    QCheckBox* login_;
    QPushButton* walkthrough_;
    QLabel* words_;
    QPushButton* folder_;
};

} // namespace vesk
