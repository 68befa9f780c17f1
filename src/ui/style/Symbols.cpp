/*
 * Draws each symbol as vector strokes in a 16-unit square and renders it to transparent pixmaps
 * for an icon. Only the painter's scale knows the requested size, so the coordinates and the pen
 * width in the drawing code are in those units and grow together.
 */
#include "ui/style/Symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace vesk::Symbols {

namespace {

// A five-pointed star filling a 16-unit square.
QPainterPath starPath() {
    QPainterPath path;
    // The centre sits below the middle because a star reaches further up than down: its points
    // span from 1.8 to about 14.1.
    const QPointF centre(8, 8.6);
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? 6.8 : 2.9;
        // Starts straight up and turns 36 degrees a step, alternating outer and inner radius: step
        // 0 is (8, 1.8), step 1 about (9.7, 6.2).
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const QPointF point = centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        i == 0 ? path.moveTo(point) : path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// Draws in a 16-unit square.
void draw(QPainter& painter, Symbol symbol, const QColor& ink) {
    painter.setPen(QPen(ink, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (symbol) {
    case Symbol::starFill:
        painter.setBrush(ink);
        [[fallthrough]];
    case Symbol::star:
        painter.drawPath(starPath());
        break;
    case Symbol::trash:
        painter.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
        painter.drawPolyline(QPolygonF{{6.5, 4.5}, {6.5, 2.5}, {9.5, 2.5}, {9.5, 4.5}});
        painter.drawRoundedRect(QRectF(4.5, 4.5, 7, 9), 1.2, 1.2);
        painter.drawLine(QPointF(7, 7), QPointF(7, 11));
        painter.drawLine(QPointF(9, 7), QPointF(9, 11));
        break;
    }
}

QPixmap pixmap(Symbol symbol, const QColor& ink, int side, qreal ratio) {
    // At side 16 and ratio 2 this holds 32 by 32 pixels. The ratio must be set before the painter
    // opens, so that painting stays in device-independent units.
    QPixmap result(QSize(side, side) * ratio);
    result.setDevicePixelRatio(ratio);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 16.0, side / 16.0);
    draw(painter, symbol, ink);
    return result;
}

} // namespace

QString name(Symbol symbol) {
    switch (symbol) {
    case Symbol::star:
        return QStringLiteral("star");
    case Symbol::starFill:
        return QStringLiteral("star.fill");
    case Symbol::trash:
        return QStringLiteral("trash");
    }
    return {};
}

QIcon icon(Symbol symbol, const QColor& ink, int side) {
    QIcon result;
    for (const qreal ratio : {1.0, 2.0})
        result.addPixmap(pixmap(symbol, ink, side, ratio));
    return result;
}

} // namespace vesk::Symbols
