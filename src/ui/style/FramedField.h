#pragma once

#include <QWidget>

namespace vesk {

// A text field or editor in a rounded frame of the text colour at 15 % (the highlight colour
// while it has the keyboard focus) on the palette's base colour. Drawn here because some styles
// draw a field's own frame too faint to see on a dark pane. The field keeps its accessible name
// and its place in the Tab order; the frame passes the focus on to it.
class FramedField : public QWidget {
    Q_OBJECT
  public:
    explicit FramedField(QWidget* field, QWidget* parent = nullptr);

    QWidget* field() const { return field_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QWidget* field_;
};

} // namespace vesk
