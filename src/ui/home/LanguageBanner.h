#pragma once

#include "ui/style/Card.h"

#include <QStringList>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vesk {

class AppState;
class Permissions;
class Prefs;

// Shown while a recognition language in use has no offline model: which ones, how to add them,
// "Check again" (a new scan), and a place for the card that offers the Whisper engine instead.
// Tinted danger when no language in use can be recognised, accent otherwise.
class LanguageBanner : public Card {
    Q_OBJECT
  public:
    LanguageBanner(AppState& state, Prefs& prefs, Permissions& permissions,
                   QWidget* parent = nullptr);

    static QString title(bool everyLanguageMissing);
    static QString text(const QStringList& missingLanguages);

    // Puts the compact Whisper card under the banner's buttons (the banner takes it).
    void setWhisperCard(QWidget* card);
    QPushButton* checkAgainButton() const { return checkAgain_; }
    QPushButton* helpButton() const { return help_; }
    QString titleText() const;
    QString bodyText() const;

  private:
    void refresh();

    AppState& state_;
    QLabel* title_;
    QLabel* text_;
    QPushButton* help_;
    QPushButton* checkAgain_;
    QWidget* whisperSection_;
    QVBoxLayout* whisperSlot_;
};

} // namespace vesk
