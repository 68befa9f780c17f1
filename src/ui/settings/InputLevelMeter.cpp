/*
 * Paints a rounded level bar on top of QProgressBar. setLevel() keeps the exact level for
 * paintEvent() and passes a rounded percentage to the base class, whose own drawing is replaced
 * entirely.
 */
#include "ui/settings/InputLevelMeter.h"

#include "ui/brand/Brand.h"
#include "ui/style/Style.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {
constexpr int kBarHeight = 8;
}

InputLevelMeter::InputLevelMeter(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(tr("Input level"));
    setAccessibleDescription(tr("How loud the microphone hears you"));
}

void InputLevelMeter::setLevel(float level) {
    // NaN needs its own test: std::clamp would hand it back unchanged, and it never equals level_,
    // so the early return below would not stop it.
    const float clamped = std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 1.0f);
    if (clamped == level_)
        return;
    level_ = clamped;
    // 0.456 becomes 46. Levels 0.456 and 0.459 share that value but differ in width, hence the
    // explicit update().
    setValue(static_cast<int>(std::lround(clamped * 100.0f)));
    update();
}

QSize InputLevelMeter::sizeHint() const {
    return {120, kBarHeight};
}

QSize InputLevelMeter::minimumSizeHint() const {
    return sizeHint();
}

void InputLevelMeter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = QRectF(rect()).adjusted(0, (height() - kBarHeight) / 2.0, 0,
                                                 -(height() - kBarHeight) / 2.0);
    const qreal radius = track.height() / 2;
    painter.setBrush(Style::primary(palette(), 0.12));
    painter.drawRoundedRect(track, radius, radius);
    if (level_ <= 0)
        return;
    // At least a dot, so the faintest sound still shows.
    QRectF fill = track;
    // At level 0.02 a 120-pixel track gives 2.4, raised to the track's height of 8: a full circle.
    fill.setWidth(std::max(track.height(), track.width() * level_));
    painter.setBrush(Brand::accentB());
    painter.drawRoundedRect(fill, radius, radius);
}

} // namespace vesk
