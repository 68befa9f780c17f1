#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// The look every window of Vesk shares: light or dark after the desktop's palette, text in the
// palette's colours (so a theme change redraws them by itself), sizes in device-independent
// pixels.
namespace vesk::Style {

// How a text is coloured: the palette's text, its dimmer secondary text, or a brand colour.
enum class Tone { primary, secondary, accentA, accentB, danger };

// The desktop's palette is dark when its window colour is.
bool isDark(const QPalette& palette);
// Behind the panes of the Hub: a near-black in the dark, the brand's paper in the light.
QColor paneBackground(const QPalette& palette);
// Behind the sidebar, a shade apart from the panes.
QColor sidebarBackground(const QPalette& palette);
// The palette's text colour at `opacity`, for fills and borders of neutral cards.
QColor primary(const QPalette& palette, qreal opacity = 1.0);
QColor withOpacity(QColor colour, qreal opacity);

QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);

// A label in `tone`, wrapping unless told otherwise; plain text only (never rich text, since
// texts such as history items come from outside).
QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, Tone tone,
              QWidget* parent = nullptr, bool wrap = true);
void setTone(QLabel* label, Tone tone);

// A push button with room around its title, never the default unless made so.
QPushButton* button(const QString& text, QWidget* parent);

// A palette for the dark and the light look, for the desktops whose theme Qt cannot read and
// for pictures of the windows.
QPalette darkPalette();
QPalette lightPalette();

} // namespace vesk::Style
