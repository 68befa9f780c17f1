#pragma once

#include <QWidget>

namespace vesk {

// The Hub's top-level window. Closing it only hides it: the same window, at its last place and
// size, comes back on the next opening. Says when it is shown and hidden.
class HubWindow : public QWidget {
    Q_OBJECT
  public:
    explicit HubWindow(QWidget* content, QWidget* parent = nullptr);

  signals:
    void shown();
    void hidden();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

} // namespace vesk
