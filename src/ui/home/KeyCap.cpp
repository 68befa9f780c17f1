#include "ui/home/KeyCap.h"

#include "ui/style/Style.h"

#include <QCoreApplication>
#include <QPainter>

namespace vesk {

namespace {

constexpr int kSide = 26;

} // namespace

KeyCap::KeyCap(const QString& glyph, QWidget* parent) : QWidget(parent), glyph_(glyph) {
    // One character in the larger size, words in the smaller one.
    setFont(Style::font(glyph.size() >= 2 ? 11 : 15, QFont::Medium));
    setFixedSize(sizeHint());
}

// The words printed on PC keyboards; the Shift arrow is on every one of them.
QString KeyCap::glyph(HotKeyChoice key) {
    switch (key) {
    case HotKeyChoice::none:
        return QString();
    case HotKeyChoice::rightOption:
    case HotKeyChoice::leftOption:
        return QCoreApplication::translate("KeyCap", "Alt");
    case HotKeyChoice::rightCommand:
    case HotKeyChoice::leftCommand:
        return QCoreApplication::translate("KeyCap", "Super");
    case HotKeyChoice::rightControl:
        return QCoreApplication::translate("KeyCap", "Ctrl");
    case HotKeyChoice::rightShift:
        return QStringLiteral("⇧");
    case HotKeyChoice::fn:
        return QStringLiteral("Fn");
    }
    return QString();
}

QSize KeyCap::sizeHint() const {
    const int text = QFontMetrics(font()).horizontalAdvance(glyph_);
    // One pixel more below for the cap's shadow.
    return {qMax(kSide, text + 12), kSide + 1};
}

void KeyCap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF cap(0.5, 0.5, width() - 1.0, kSide - 1.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 46));
    painter.drawRoundedRect(cap.translated(0, 1), 6, 6);
    // The cap's own fill is drawn over an opaque base so the shadow shows only below it.
    painter.setBrush(Style::paneBackground(palette()));
    painter.drawRoundedRect(cap, 6, 6);
    painter.setPen(QPen(Style::primary(palette(), 0.22), 1.0));
    painter.setBrush(Style::primary(palette(), 0.08));
    painter.drawRoundedRect(cap, 6, 6);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRectF(0, 0, width(), kSide), Qt::AlignCenter, glyph_);
}

} // namespace vesk
