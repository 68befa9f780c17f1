#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vesk {

class Card;

// One section of the Settings pane: its title in small secondary text over a neutral card that
// stacks the section's controls.
class SettingsSection : public QWidget {
    Q_OBJECT
  public:
    SettingsSection(const QString& title, QWidget* parent = nullptr);

    // Puts `content` in the card, under what is there.
    void add(QWidget* content);
    QVBoxLayout* cardLayout() const { return cardLayout_; }
    QString title() const;

  private:
    QLabel* title_;
    Card* card_;
    QVBoxLayout* cardLayout_;
};

} // namespace vesk
