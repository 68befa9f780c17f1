#pragma once

#include "base/Executor.h"
#include "state/UsualSpeech.h"

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;
class QRadioButton;

namespace vesk {

class LocalTranslator;
class Prefs;

// What the Settings' Translate section holds: the two gestures, the language pair among the
// languages this computer can write, which of the two the user usually speaks, and a note when
// only English can be written. Each time the section comes on screen it asks the translator for
// those languages off the main thread (the pickers stay empty until the answer) and moves the
// pair onto them; the two languages are kept apart whenever two exist.
class OutputSettings : public QWidget {
    Q_OBJECT
  public:
    // `executor` runs the question to the translator, which may read the disk.
    OutputSettings(Prefs& prefs, LocalTranslator& translator, Executor executor,
                   QWidget* parent = nullptr);

    // The languages offered, as codes; empty until the answer of this showing arrives.
    const QStringList& targets() const { return targets_; }

    QComboBox* firstPicker() const { return first_; }
    QComboBox* secondPicker() const { return second_; }
    QRadioButton* usualSpeechButton(UsualSpeech value) const;
    QLabel* englishOnlyNote() const { return englishOnly_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void loadTargets();
    void takeTargets(const QStringList& targets);
    void firstChanged();
    void secondChanged();
    void pick(QComboBox* picker, void (Prefs::*set)(const QString&));
    void refreshPickers();
    void refreshUsualSpeech();

    Prefs& prefs_;
    LocalTranslator& translator_;
    Executor executor_;
    QStringList targets_;
    // Counts the showings and hidings, so an answer for an earlier showing is dropped.
    int showing_ = 0;
    // Set while the pickers are filled from the settings, so filling them writes nothing.
    bool filling_ = false;

    QComboBox* first_;
    QComboBox* second_;
    QButtonGroup* usualSpeech_;
    QLabel* englishOnly_;
};

} // namespace vesk
