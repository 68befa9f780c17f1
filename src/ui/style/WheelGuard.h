#pragma once

#include <QObject>

class QWidget;

namespace vesk {

// Keeps the mouse wheel from changing a setting the user never picked: a pop-up list, a spin box
// or a slider inside a scrolled page takes the wheel only while it has the keyboard focus (a
// click or Tab gives it that); otherwise the wheel goes on to the page, which scrolls. Installed
// once per page, it covers the controls the page holds and every one added to it later.
class WheelGuard final : public QObject {
  public:
    // Guards `page` and everything inside it, for as long as the page lives (it owns the guard).
    static void install(QWidget* page);

    // Whether the wheel over `widget` would change a value the user set: a pop-up list, a spin
    // box or a slider (a scroll bar only moves the view, so it keeps the wheel).
    static bool changesAValue(const QObject* widget);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit WheelGuard(QWidget* page);
    // Watches `object` and everything inside it.
    void watch(QObject* object);
};

} // namespace vesk
