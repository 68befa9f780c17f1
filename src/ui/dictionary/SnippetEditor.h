#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace vesk {

// The editor for a snippet's text: several lines, 64 pixels high, in a rounded frame drawn in the
// text colour at 15 % (the highlight colour while it has the keyboard focus). Tab leaves it, so
// the keyboard can move on through the form.
class SnippetEditor : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kHeight = 64;

    explicit SnippetEditor(QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return editor_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QPlainTextEdit* editor_;
};

} // namespace vesk
