/*
 * Turns a palette into the shared colours, and builds the labels and buttons that use them. The
 * helpers compute from the palette they are given and keep no state, so a caller that paints with
 * the current palette follows a theme change. Tones that map to a palette role stay live in the
 * same way, while brand tones are written into the label's own palette as fixed colours.
 */
#include "ui/style/Style.h"

#include "ui/brand/Brand.h"

#include <QLabel>
#include <QPushButton>

namespace vesk::Style {

bool isDark(const QPalette& palette) {
    // Lightness runs from 0 to 255: the window colour of the dark palette below gives about 34,
    // that of the light one about 236.
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor paneBackground(const QPalette& palette) {
    return isDark(palette) ? QColor(20, 21, 24) : Brand::paper();
}

QColor sidebarBackground(const QPalette& palette) {
    return isDark(palette) ? QColor(29, 30, 34) : QColor(236, 233, 227);
}

QColor withOpacity(QColor colour, qreal opacity) {
    // Multiplies the alpha instead of replacing it, so a colour that is already half transparent,
    // at opacity 0.5, ends at 0.25.
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

QColor primary(const QPalette& palette, qreal opacity) {
    return withOpacity(palette.color(QPalette::WindowText), opacity);
}

QFont font(int pixelSize, QFont::Weight weight) {
    // Starts from the application's default font, so the family stays the desktop's and only size
    // and weight change.
    QFont result;
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    return result;
}

void setTone(QLabel* label, Tone tone) {
    QColor fixed;
    switch (tone) {
    case Tone::primary:
        // The two palette tones return early, since they only choose a role and must leave the
        // label's palette alone.
        label->setForegroundRole(QPalette::WindowText);
        return;
    case Tone::secondary:
        // The palette's own dim text colour follows the theme without any help.
        label->setForegroundRole(QPalette::PlaceholderText);
        return;
    case Tone::accentA:
        fixed = Brand::accentA();
        break;
    case Tone::accentB:
        fixed = Brand::accentB();
        break;
    case Tone::danger:
        fixed = Brand::danger();
        break;
    }
    // Works on a copy of the label's palette with one role changed, so its other colours are kept.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, fixed);
    label->setPalette(palette);
}

QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, Tone tone, QWidget* parent,
              bool wrap) {
    auto* result = new QLabel(text, parent);
    result->setTextFormat(Qt::PlainText);
    result->setFont(font(pixelSize, weight));
    result->setWordWrap(wrap);
    setTone(result, tone);
    return result;
}

QPushButton* button(const QString& text, QWidget* parent) {
    auto* result = new QPushButton(text, parent);
    // Inside a dialog a push button is otherwise auto-default and could be pressed by Enter.
    result->setAutoDefault(false);
    result->setMinimumHeight(28);
    // Measured from the title given here: a 30-pixel title gets 72, a 100-pixel one 128. A longer
    // title set later does not raise this minimum.
    result->setMinimumWidth(qMax(72, result->fontMetrics().horizontalAdvance(text) + 28));
    return result;
}

namespace {

QPalette makePalette(const QColor& window, const QColor& base, const QColor& text,
                     const QColor& dimText, const QColor& button) {
    QPalette palette;
    // Active and inactive windows get the same colours, so a window does not change its look when
    // it loses the focus.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, window);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::PlaceholderText, dimText);
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Highlight, Brand::accentA());
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::Link, Brand::accentA());
        palette.setColor(group, QPalette::ToolTipBase, base);
        palette.setColor(group, QPalette::ToolTipText, text);
    }
    // Disabled widgets keep the surfaces but draw all their text dim. Highlight, link and tooltip
    // colours are not set for this group and stay those of a default palette.
    palette.setColor(QPalette::Disabled, QPalette::Window, window);
    palette.setColor(QPalette::Disabled, QPalette::Base, base);
    palette.setColor(QPalette::Disabled, QPalette::Button, button);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, dimText);
    palette.setColor(QPalette::Disabled, QPalette::Text, dimText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, dimText);
    palette.setColor(QPalette::Disabled, QPalette::PlaceholderText, dimText);
    return palette;
}

} // namespace

QPalette darkPalette() {
    return makePalette(QColor(32, 33, 37), QColor(24, 25, 28), QColor(236, 236, 238),
                       QColor(150, 152, 158), QColor(52, 54, 60));
}

QPalette lightPalette() {
    return makePalette(QColor(239, 237, 233), Qt::white, QColor(28, 28, 30), QColor(110, 110, 116),
                       QColor(250, 249, 247));
}

} // namespace vesk::Style
