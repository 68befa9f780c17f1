/*
 * Breaks plain text into lines itself and draws them one by one, because QLabel has no limit on
 * lines. One static layout function serves the painting, the height for a width and the tooltip,
 * so what is measured, what is drawn and what counts as cut agree. Nothing is cached: each of them
 * lays the text out again from the label's current text and font.
 */
#include "ui/style/LineLimitedLabel.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>

namespace vesk {

namespace {

constexpr QChar kEllipsis(0x2026);

// The text as it is drawn: one kind of line break, none at the ends.
QStringList paragraphsOf(QString text) {
    // The pair goes first: replacing a lone carriage return before it would turn one Windows line
    // break into two and add an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QChar breaker :
         {QChar(u'\r'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
        text.replace(breaker, u'\n');
    // Trims spaces as well as breaks, at the two ends only: " \na\n\nb\n" gives "a", an empty line
    // and "b".
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start).isSpace())
        ++start;
    while (end > start && text.at(end - 1).isSpace())
        --end;
    // Blank text gives no lines at all, where split would give one empty line.
    if (start == end)
        return {};
    return text.mid(start, end - start).split(u'\n');
}

// Removes spaces at the end of a line: a wrapped line keeps the space it broke at.
QString withoutTrailingSpace(QString line) {
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    return line;
}

} // namespace

LineLimitedLabel::LineLimitedLabel(int maxLines, QWidget* parent)
    : QLabel(parent), maxLines_(maxLines) {
    setTextFormat(Qt::PlainText);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LineLimitedLabel::setMaxLines(int maxLines) {
    if (maxLines_ == maxLines)
        return;
    maxLines_ = maxLines;
    // The limit changes the height for a width, so the parent layout has to ask for the hints
    // again.
    updateGeometry();
    update();
}

LineLimitedLabel::Lines LineLimitedLabel::layOut(const QString& text, const QFont& font, int width,
                                                 int maxLines) {
    QStringList lines;
    bool cut = false;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& paragraph : paragraphsOf(text)) {
        // Tested before a line is added, so text that exactly fills the limit is not cut. With a
        // limit of 2, "a\nb" stays whole, while in "a\nb\nc" the third paragraph sets the flag.
        if (maxLines > 0 && lines.size() == maxLines) {
            cut = true;
            break;
        }
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A valid line beyond the limit proves that the paragraph goes on. Only the inner loop
            // ends here, so that endLayout still closes the layout.
            if (maxLines > 0 && lines.size() == maxLines) {
                cut = true;
                break;
            }
            // Setting the width is what breaks the line, so it must come before its start and
            // length are read. The minimum of 1 covers a label with no room yet.
            line.setLineWidth(qMax(1, width));
            lines << withoutTrailingSpace(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
        if (cut)
            break;
    }
    if (cut && !lines.isEmpty()) {
        // The ellipsis follows the last line shown; when it does not fit, the line gives way.
        const QFontMetrics metrics(font);
        // The ellipsis is added even if the line has room for it, since the text goes on below;
        // elidedText returns the string unchanged when it fits and shortens it otherwise.
        lines.back() = metrics.elidedText(lines.back() + kEllipsis, Qt::ElideRight, width);
    }
    return {lines, cut};
}

LineLimitedLabel::Lines LineLimitedLabel::shownLines() const {
    return layOut(text(), font(), contentsRect().width(), maxLines_);
}

int LineLimitedLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    // Empty text still takes the height of one line, so the label does not collapse.
    const qsizetype lines =
        qMax<qsizetype>(1, layOut(text(), font(), inner, maxLines_).lines.size());
    return int(lines) * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

QSize LineLimitedLabel::sizeHint() const {
    // As wide as the longest line unwrapped, with room for an ellipsis after it; the layout
    // narrows it when there is less room.
    int widest = 0;
    for (const QString& paragraph : paragraphsOf(text()))
        widest = qMax(widest, fontMetrics().horizontalAdvance(paragraph + kEllipsis));
    const QMargins margins = contentsMargins();
    // The extra pixel is slack for the whole-pixel text measure, so the longest line does not wrap
    // at its own preferred width.
    const int width = widest + 1 + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize LineLimitedLabel::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    return {fontMetrics().horizontalAdvance(QStringLiteral("Wwww")) + margins.left() +
                margins.right(),
            fontMetrics().lineSpacing() + margins.top() + margins.bottom()};
}

void LineLimitedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    const QRect area = contentsRect();
    const int lineSpacing = fontMetrics().lineSpacing();
    // Left becomes right in a right-to-left layout.
    const Qt::Alignment alignment =
        QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignTop);
    int y = area.top();
    for (const QString& line : shownLines().lines) {
        painter.drawText(QRect(area.left(), y, area.width(), lineSpacing),
                         int(alignment) | Qt::TextSingleLine, line);
        y += lineSpacing;
    }
}

bool LineLimitedLabel::event(QEvent* event) {
    // The whole text as a tooltip, only while some of it is not shown.
    if (event->type() == QEvent::ToolTip) {
        if (shownLines().cut)
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        // Handled in both cases, so the event does not reach QLabel's own tooltip handling.
        return true;
    }
    return QLabel::event(event);
}

} // namespace vesk
