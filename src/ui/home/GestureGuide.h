#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vesk {

class HotKeyCenter;
class KeyCap;
class Prefs;

// The two ways to talk: hold the key to write what you said; double-tap then hold to write it
// in the other language of the pair. Follows the hold key and the pair as they change.
class GestureGuide : public QWidget {
    Q_OBJECT
  public:
    explicit GestureGuide(Prefs& prefs, QWidget* parent = nullptr);

    // "English ↔ Spanish": the pair's languages by name, in the language of the texts.
    static QString pair(const Prefs& prefs);

    QString holdTitle() const;
    QString doubleTitle() const;
    QString doubleDetail() const;
    QList<KeyCap*> caps() const;
    // Names the key the running hotkeys bound (null: the chosen key).
    void followKeys(const HotKeyCenter* keys);

  private:
    void refresh();
    QWidget* row(int taps, QLabel* title, QLabel* detail);

    Prefs& prefs_;
    const HotKeyCenter* keys_ = nullptr;
    QLabel* holdTitle_;
    QLabel* holdDetail_;
    QLabel* doubleTitle_;
    QLabel* doubleDetail_;
    QWidget* holdCaps_;
    QWidget* doubleCaps_;
};

} // namespace vesk
