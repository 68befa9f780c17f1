#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;
class QPalette;

namespace vesk::Brand {

// The product's colours (sRGB, opaque); views apply their own opacities.
QColor night();   // the floating bar's background tint
QColor accentA(); // idle indicator bars, processing and inserting, Hub and onboarding accents
QColor accentB(); // live indicator bars, the language badge, listening, Hub rows
QColor danger();  // errors, missing permissions and languages
QColor paper();   // the Hub window's light background

QString tooltip();
QString hubSubhead();

// The size of the status glyph, in device-independent pixels.
inline constexpr QSizeF kStatusGlyphSize{18.0, 16.0};

// Draws the status glyph (three level bars crossed by a slash) in `ink` inside `rect`, with the
// update badge in its top-right corner when `badge` is set. Trays on Linux never tint images, so
// the caller picks the ink for the panel's theme or the phase.
void paintStatusGlyph(QPainter& painter, const QRectF& rect, const QColor& ink, bool badge);

// The glyph as an image of kStatusGlyphSize at the given device pixel ratio.
QImage statusImage(const QColor& ink, qreal devicePixelRatio = 1.0);
QImage statusImageWithBadge(const QColor& ink, qreal devicePixelRatio = 1.0);

// The glyph's own ink on a panel drawn in `panel`'s window colour: white on a dark panel, near
// black on a light one. The status item uses it while no phase colours the glyph.
QColor glyphInk(const QPalette& panel);

// A tray icon: the glyph centred in square pixmaps of the sizes panels ask for.
QIcon statusIcon(const QColor& ink, bool badge);

// The application icon, drawn like the scalable icon installed with the desktop entry.
QImage applicationImage(int side);
QIcon applicationIcon();

} // namespace vesk::Brand
