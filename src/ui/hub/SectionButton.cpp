/*
 * Draws a sidebar row by hand: tint, symbol, title and focus ring, in that order, so the later
 * parts lie on top. The checked state decides the colours, and Qt keeps it exclusive among the
 * buttons of one parent. The measurements below serve both the size hint and the painting, which
 * have to agree for the title to fit.
 */
#include "ui/hub/SectionButton.h"

#include "ui/brand/Brand.h"
#include "ui/style/Style.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace vesk {

namespace {

constexpr int kPadH = 12;
constexpr int kPadV = 7;
constexpr int kSymbolWidth = 18;
constexpr int kTitleSize = 13;

} // namespace

SectionButton::SectionButton(HubSection section, QWidget* parent)
    : QAbstractButton(parent), section_(section) {
    setText(HubSections::title(section));
    setCheckable(true);
    // Works among sibling buttons only, so the rows need a common parent, as HubSidebar gives
    // them.
    setAutoExclusive(true);
    setCursor(Qt::PointingHandCursor);
    setFont(Style::font(kTitleSize, QFont::Medium));
    // Tab reaches the row, but a click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
}

QSize SectionButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // A title 60 wide asks for 24 + 18 + 8 + 60 = 110. The 8 is the gap before the title and
    // appears again in paintEvent; the floor of 16 leaves room for the 14-pixel symbol under a
    // small font.
    return {kPadH * 2 + kSymbolWidth + 8 + metrics.horizontalAdvance(text()),
            kPadV * 2 + qMax(metrics.height(), 16)};
}

void SectionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = isChecked() ? Brand::accentA() : palette().color(QPalette::WindowText);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Style::withOpacity(Brand::accentA(), 0.16));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    } else if (underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Style::primary(palette(), 0.05));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    // In a row 30 high the box starts at 13, 8, and the title at 12 + 18 + 8 = 38.
    const QRectF symbolBox(kPadH + 1, (height() - 14) / 2.0, 14, 14);
    paintSymbol(painter, symbolBox, ink);
    painter.setPen(ink);
    painter.setFont(font());
    const QRect textRect = rect().adjusted(kPadH + kSymbolWidth + 8, 0, -kPadH, 0);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
    // The focus ring only for a focus moved by the keyboard, not on every click or opening.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(Style::withOpacity(Brand::accentA(), 0.6), 1.0));
        // In a checked row the brush still holds the tint, which would fill the ring over the
        // title. The half-pixel inset below keeps the one-pixel line inside the row.
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
}

// Line drawings of a house, a closed book and a gear, so the sidebar looks the same under every
// icon theme and takes the row's colour.
void SectionButton::paintSymbol(QPainter& painter, const QRectF& box, const QColor& ink) const {
    // The shapes use a 14 by 14 grid from the box's corner. Restoring at the end undoes the shift,
    // which would otherwise move the title and the ring too.
    painter.save();
    painter.translate(box.topLeft());
    QPen pen(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (section_) {
    case HubSection::home: {
        QPainterPath house;
        house.moveTo(1, 7);
        house.lineTo(7, 1.5);
        house.lineTo(13, 7);
        painter.drawPath(house);
        painter.drawRect(QRectF(3, 6.5, 8, 6.5));
        painter.drawLine(QPointF(7, 13), QPointF(7, 9.5));
        break;
    }
    case HubSection::dictionary:
        painter.drawRoundedRect(QRectF(2.5, 1, 9.5, 12), 1.5, 1.5);
        painter.drawLine(QPointF(4.5, 1), QPointF(4.5, 13));
        painter.drawLine(QPointF(6.5, 4.5), QPointF(10, 4.5));
        break;
    case HubSection::settings: {
        const QPointF centre(7, 7);
        for (int i = 0; i < 8; ++i) {
            // Eight teeth, 45 degrees apart, starting just outside the rim of radius 4.4. The
            // first runs from 11.6, 7 to 13.4, 7; the one for i = 2 points down, since y grows
            // downwards.
            const qreal angle = i * M_PI / 4;
            painter.drawLine(centre + QPointF(qCos(angle), qSin(angle)) * 4.6,
                             centre + QPointF(qCos(angle), qSin(angle)) * 6.4);
        }
        painter.drawEllipse(centre, 4.4, 4.4);
        painter.drawEllipse(centre, 1.7, 1.7);
        break;
    }
    }
    painter.restore();
}

} // namespace vesk
