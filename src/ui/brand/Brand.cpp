/*
 * Supplies the colours, texts and icons of the application, drawing the images in code.
 * paintStatusGlyph() holds the one drawing of the glyph; the tray images, tray icon and
 * application image prepare a transparent surface and a painter scale, then call it. The glyph's
 * bars have fixed sizes, so callers enlarge it through the painter and not through a larger
 * rectangle.
 */
#include "ui/brand/Brand.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

namespace vesk::Brand {

QColor night() {
    return QColor(14, 15, 18);
}
QColor accentA() {
    return QColor(47, 123, 255);
}
QColor accentB() {
    return QColor(26, 166, 160);
}
QColor danger() {
    return QColor(226, 59, 59);
}
QColor paper() {
    return QColor(246, 244, 240);
}

QString tooltip() {
    // Free functions have no tr(), so the context is passed by hand. The lookup runs on each call
    // and uses the translators installed at that moment.
    return QCoreApplication::translate("Brand", "Vesk — hold the hotkey to talk");
}

QString hubSubhead() {
    return QCoreApplication::translate(
        "Brand", "Hold the hotkey and speak. Free. Unlimited. On this computer.");
}

void paintStatusGlyph(QPainter& painter, const QRectF& rect, const QColor& ink, bool badge) {
    // Paired with restore() below, so the caller's transform, pen and brush come back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    const qreal w = rect.width();
    const qreal h = rect.height();
    // The three bars span 14 units, from 0 to 11.6 plus a width of 2.4. In a width of 18 they
    // start at 2, 7.8 and 13.6, leaving 2 units on each side.
    const qreal x0 = (w - 14.0) / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    struct Bar {
        qreal x;
        qreal height;
    };
    for (const Bar bar : {Bar{x0, 6.0}, Bar{x0 + 5.8, 11.0}, Bar{x0 + 11.6, 8.0}})
        painter.drawRoundedRect(QRectF(bar.x, (h - bar.height) / 2.0, 2.4, bar.height), 1.2, 1.2);
    // The slash runs from the top left to the bottom right (y grows downwards here).
    QPen slash(ink, 1.6, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(slash);
    painter.drawLine(QPointF(3.0, 2.5), QPointF(w - 3.0, h - 2.5));
    if (badge) {
        // The slash needed a pen; the dot must go without one or it would grow by the stroke. Its
        // brush is still the ink.
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(w - 5.5, 0.5, 5.0, 5.0));
    }
    painter.restore();
}

namespace {

QImage glyphImage(const QColor& ink, qreal devicePixelRatio, bool badge) {
    const QSize pixels = (kStatusGlyphSize * devicePixelRatio).toSize();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so drawing stays in 18 by 16 units. At a ratio of 2 the image
    // has 36 by 32 pixels.
    image.setDevicePixelRatio(devicePixelRatio);
    // A new QImage holds uninitialised pixels, so it is cleared before drawing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintStatusGlyph(painter, QRectF(QPointF(0, 0), kStatusGlyphSize), ink, badge);
    return image;
}

} // namespace

QImage statusImage(const QColor& ink, qreal devicePixelRatio) {
    return glyphImage(ink, devicePixelRatio, false);
}

QImage statusImageWithBadge(const QColor& ink, qreal devicePixelRatio) {
    return glyphImage(ink, devicePixelRatio, true);
}

QColor glyphInk(const QPalette& panel) {
    // Lightness runs from 0 to 255, so a window colour of 127 still counts as dark and 128 as
    // light.
    const bool darkPanel = panel.color(QPalette::Window).lightness() < 128;
    return darkPanel ? QColor(Qt::white) : QColor(28, 28, 30);
}

QIcon statusIcon(const QColor& ink, bool badge) {
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // The glyph keeps its proportions and fills most of the square, centred.
        const qreal scale = side / 22.0;
        const QSizeF size = kStatusGlyphSize * scale;
        // The offset is in pixels of the square, so it comes before scale(). At side 22 the glyph
        // keeps its size, with margins of 2 and 3; at 44 pixels it would double.
        painter.translate((side - size.width()) / 2.0, (side - size.height()) / 2.0);
        painter.scale(scale, scale);
        paintStatusGlyph(painter, QRectF(QPointF(0, 0), kStatusGlyphSize), ink, badge);
        // Painting ends before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QImage applicationImage(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The same drawing as share/icons/org.vesk.Vesk.svg: a rounded tile from accentA to accentB
    // with the glyph in white, on a 64-unit grid.
    painter.scale(side / 64.0, side / 64.0);
    QLinearGradient tile(QPointF(0, 0), QPointF(64, 64));
    tile.setColorAt(0, accentA());
    tile.setColorAt(1, accentB());
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 14, 14);
    const qreal glyphScale = 2.6;
    // These offsets are in units of the 64 grid: the glyph becomes 46.8 by 41.6, so it starts at
    // 8.6 and 11.2.
    painter.translate((64 - kStatusGlyphSize.width() * glyphScale) / 2.0,
                      (64 - kStatusGlyphSize.height() * glyphScale) / 2.0);
    painter.scale(glyphScale, glyphScale);
    paintStatusGlyph(painter, QRectF(QPointF(0, 0), kStatusGlyphSize), Qt::white, false);
    return image;
}

QIcon applicationIcon() {
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(applicationImage(side)));
    return icon;
}

} // namespace vesk::Brand
