/*
 * Paints a fixed-size row of dots and repaints when the current index changes.
 */
#include "ui/onboarding/StepDots.h"

#include "ui/brand/Brand.h"
#include "ui/style/Style.h"

#include <QPainter>

namespace vesk {

namespace {

constexpr int kDot = 6;
constexpr int kGap = 10;

} // namespace

StepDots::StepDots(int count, QWidget* parent) : QWidget(parent), count_(count) {
    // Gaps lie only between dots: five dots take 5 * 6 + 4 * 10 = 70 pixels by 6.
    setFixedSize(count * kDot + (count - 1) * kGap, kDot);
}

void StepDots::setCurrent(int current) {
    current_ = current;
    update();
}

void StepDots::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count_; ++i) {
        painter.setBrush(i == current_ ? Brand::accentA() : Style::primary(palette(), 0.18));
        // Dots start every 16 pixels, so the fifth covers 64 to 70.
        painter.drawEllipse(QRectF(i * (kDot + kGap), 0, kDot, kDot));
    }
}

} // namespace vesk
