#pragma once

#include <QLabel>
#include <QStringList>

namespace vesk {

// A plain-text label that wraps at word boundaries (and inside a word too long for its line)
// and shows at most `maxLines` lines; the last line shown ends with "…" when the text goes on.
// Line breaks at either end of the text are not shown. The label's text stays the whole text,
// so screen readers read all of it; the tooltip shows it too when it is cut.
class LineLimitedLabel : public QLabel {
    Q_OBJECT
  public:
    // `maxLines` 0: as many lines as the text needs.
    explicit LineLimitedLabel(int maxLines = 0, QWidget* parent = nullptr);

    int maxLines() const { return maxLines_; }
    void setMaxLines(int maxLines);

    struct Lines {
        QStringList lines;
        // Whether the text goes on after the last line (which then ends with "…").
        bool cut = false;
    };
    // The lines `text` takes in `font` at `width` pixels, at most `maxLines` (0: no limit).
    static Lines layOut(const QString& text, const QFont& font, int width, int maxLines);
    // The lines drawn at the label's current width.
    Lines shownLines() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    int maxLines_;
};

} // namespace vesk
