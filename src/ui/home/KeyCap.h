#pragma once

#include "hotkey/HotKeyChoice.h"

#include <QString>
#include <QWidget>

namespace vesk {

// A key drawn as a small keyboard cap with its label: a 26-pixel square for a one-character
// glyph, wider for a word ("Alt", "Super").
class KeyCap : public QWidget {
    Q_OBJECT
  public:
    explicit KeyCap(const QString& glyph, QWidget* parent = nullptr);

    // The label printed on the hold key's cap (empty for no key).
    static QString glyph(HotKeyChoice key);

    QString glyph() const { return glyph_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString glyph_;
};

} // namespace vesk
