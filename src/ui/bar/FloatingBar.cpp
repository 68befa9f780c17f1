/*
 * Draws a frameless capsule with a centred row of name, optional badge and indicator, and turns
 * mouse input into pin steps, drags and a menu. The connected signals of AppState and Prefs lead
 * to follow(), which starts the animation that is needed while the bar is visible and asks for a
 * repaint. paintEvent() reads the phase and badge afresh, but takes the waveform from wave_, which
 * stepWave() moves towards waveTargets(). Painting and hit testing share layout(), so a click is
 * tested against the row as drawn. Showing snaps wave_ to its targets; hiding stops both
 * animations.
 */
#include "ui/bar/FloatingBar.h"

#include "platform/FloatingWindows.h"
#include "state/AppState.h"
#include "state/Prefs.h"
#include "ui/brand/Brand.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace vesk {

namespace {

// FloatingBarController cuts its window mask with a literal inset of 3 pixels. The two values must
// change together, or the mask no longer follows the drawn capsule.
constexpr double kInset = 3.0;
// The row is centred; it keeps at least this much room to the rim.
constexpr double kMinimumPadding = 14.0;
// At this last step the name has a pixel size of 10 and the badge 9. That row is used even if it
// is still too wide.
constexpr int kMaximumShrink = 4;
constexpr double kSpacing = 10.0;
constexpr double kTightSpacing = 6.0;
constexpr double kBarWidth = 3.0;
constexpr double kBarSpacing = 3.0;
constexpr double kWaveHeight = 22.0;
constexpr double kDotWidth = 4.0;
constexpr double kBadgePaddingX = 7.0;
constexpr double kBadgePaddingY = 2.0;

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

QColor indicatorColour(bool active) {
    return active ? Brand::accentB() : withAlpha(Brand::accentA(), 0.55);
}

} // namespace

FloatingBar::FloatingBar(AppState& state, Prefs& prefs, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus),
      state_(state), prefs_(prefs) {
    // This attribute keeps show() from activating the window, while WindowDoesNotAcceptFocus also
    // covers later clicks.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kSize);
    setWindowTitle(QLatin1String(FloatingWindows::kFloatingBarTitle));
    wave_ = BarContent::waveHeights(0, false);

    waveTimer_.setInterval(16);
    connect(&waveTimer_, &QTimer::timeout, this, &FloatingBar::stepWave);
    // Ease in and out over 0.7 s, back and forth, for as long as the dot is live.
    pulse_.setStartValue(0.0);
    pulse_.setEndValue(1.0);
    pulse_.setDuration(1400);
    pulse_.setLoopCount(-1);
    connect(&pulse_, &QVariantAnimation::valueChanged, this, [this] { update(); });

    // The list works because these signals share one pointer type. A signal with other parameters
    // needs its own connect().
    for (auto signal : {&AppState::phaseChanged, &AppState::levelChanged,
                        &AppState::pendingModeChanged, &AppState::sessionPinChanged})
        connect(&state_, signal, this, &FloatingBar::follow);
    for (auto signal : {&Prefs::pairAChanged, &Prefs::pairBChanged, &Prefs::usualSpeechChanged})
        connect(&prefs_, signal, this, &FloatingBar::follow);
}

void FloatingBar::setReduceMotion(bool reduce) {
    if (reduceMotion_ == reduce)
        return;
    // The flag changes before follow(), which starts or stops the pulse by the new value. A wave
    // timer already running is left alone: waveTargets() now gives the inactive heights, and
    // stepWave() stops once the bars reach them.
    reduceMotion_ = reduce;
    follow();
}

QString FloatingBar::label() const {
    return BarContent::label(state_.phase());
}

std::optional<QString> FloatingBar::badge() const {
    return BarContent::badge(state_, prefs_);
}

bool FloatingBar::indicatorActive() const {
    if (reduceMotion_)
        return Phases::isBusy(state_.phase());
    return state_.phase() == Phase::recording;
}

std::array<double, BarContent::kWaveBars> FloatingBar::waveTargets() const {
    // The extra test of reduceMotion_ matters because indicatorActive() then means busy rather
    // than recording, which would make the unused waveform live.
    return BarContent::waveHeights(state_.level(), !reduceMotion_ && indicatorActive());
}

void FloatingBar::follow() {
    if (isVisible()) {
        // The timer runs only while the bars are off target, so an unchanged level costs no ticks.
        // Nothing starts on a hidden bar; showEvent() calls follow() again.
        if (!reduceMotion_ && wave_ != waveTargets() && !waveTimer_.isActive())
            waveTimer_.start();
        const bool pulsing = reduceMotion_ && indicatorActive();
        if (pulsing && pulse_.state() != QAbstractAnimation::Running)
            pulse_.start();
        else if (!pulsing)
            pulse_.stop();
    }
    update();
}

void FloatingBar::stepWave() {
    const std::array<double, BarContent::kWaveBars> targets = waveTargets();
    bool settled = true;
    for (int i = 0; i < BarContent::kWaveBars; ++i) {
        // A quick, slightly soft approach, close to a damped spring at 60 frames a second.
        wave_[i] += (targets[i] - wave_[i]) * 0.45;
        // Without this snap the bars would creep towards the target for many more frames, and the
        // exact comparisons here and in follow() would keep the timer going. A gap of 10 shrinks
        // to 5.5, then about 3.0, and falls below 0.1 on the eighth tick.
        if (std::abs(targets[i] - wave_[i]) < 0.1)
            wave_[i] = targets[i];
        settled = settled && wave_[i] == targets[i];
    }
    if (settled)
        waveTimer_.stop();
    update();
}

void FloatingBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Heights left from before the bar was hidden are dropped, so it appears at the present level
    // instead of easing from an old one.
    wave_ = waveTargets();
    follow();
}

void FloatingBar::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    waveTimer_.stop();
    pulse_.stop();
}

namespace {

QFont semibold(int pixelSize) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

FloatingBar::Layout FloatingBar::layout(int step) const {
    Layout result;
    result.labelFont = semibold(14 - step);
    // Integer division makes the badge shrink at half the pace: over steps 0 to 4 the name goes
    // 14, 13, 12, 11, 10 and the badge 11, 11, 10, 10, 9.
    result.badgeFont = semibold(11 - step / 2);
    const double spacing = step == 0 ? kSpacing : kTightSpacing;
    // A centred row: name, badge (when there is one), indicator.
    const QFontMetricsF labelMetrics(result.labelFont);
    const QSizeF labelSize(labelMetrics.horizontalAdvance(label()), labelMetrics.height());
    QSizeF badgeSize;
    if (const std::optional<QString> text = badge()) {
        const QFontMetricsF metrics(result.badgeFont);
        badgeSize = QSizeF(metrics.horizontalAdvance(*text) + 2 * kBadgePaddingX,
                           metrics.height() + 2 * kBadgePaddingY);
    }
    const QSizeF indicatorSize =
        reduceMotion_
            ? QSizeF(kDotWidth, 20.0)
            : QSizeF(BarContent::kWaveBars * kBarWidth + (BarContent::kWaveBars - 1) * kBarSpacing,
                     kWaveHeight);
    // With no badge, badgeSize is still the default invalid size, which counts as empty. The row
    // then has one gap instead of two, and result.badge stays a null rectangle that contains no
    // point.
    double total = labelSize.width() + spacing + indicatorSize.width();
    if (!badgeSize.isEmpty())
        total += badgeSize.width() + spacing;
    const double centreY = height() / 2.0;
    double x = (width() - total) / 2.0;
    result.label = QRectF(QPointF(x, centreY - labelSize.height() / 2.0), labelSize);
    x += labelSize.width() + spacing;
    if (!badgeSize.isEmpty()) {
        result.badge = QRectF(QPointF(x, centreY - badgeSize.height() / 2.0), badgeSize);
        x += badgeSize.width() + spacing;
    }
    result.indicator = QRectF(QPointF(x, centreY - indicatorSize.height() / 2.0), indicatorSize);
    return result;
}

FloatingBar::Layout FloatingBar::layout() const {
    // The system font here is wider than the one the bar was drawn for: a long badge (EN↔ES)
    // would push the indicator past the rim, so the row shrinks until it fits.
    const double left = kInset + kMinimumPadding;
    const double right = width() - kInset - kMinimumPadding;
    Layout fitted = layout(0);
    // Each pass tests the row from the step before. In a bar 176 wide the row may span 17 to 159,
    // so one 150 wide starts at 13 and is laid out again a step smaller.
    for (int step = 1; step <= kMaximumShrink; ++step) {
        if (fitted.label.left() >= left && fitted.indicator.right() <= right)
            break;
        fitted = layout(step);
    }
    return fitted;
}

void FloatingBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
    const double radius = capsule.height() / 2.0;
    QPainterPath shape;
    shape.addRoundedRect(capsule, radius, radius);
    painter.setClipPath(shape);
    // Qt has no frosted material: a first veil of the night colour stands in for it, so the
    // bar reads the same over light and dark windows, then the night tint itself.
    painter.fillPath(shape, withAlpha(Brand::night(), 0.65));
    // The two coats add up: 0.35 times 0.28 of the background shows through, so the capsule is
    // about 90 percent opaque.
    painter.fillPath(shape, withAlpha(Brand::night(), 0.72));
    painter.setClipping(false);
    painter.setPen(QPen(withAlpha(Qt::white, 0.08), 1.0));
    painter.setBrush(Qt::NoBrush);
    // Moving the outline in by half its width keeps the whole one-pixel stroke inside the capsule.
    painter.drawRoundedRect(capsule.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);

    const Layout parts = layout();
    painter.setFont(parts.labelFont);
    painter.setPen(withAlpha(Qt::white, 0.92));
    painter.drawText(parts.label, Qt::AlignCenter, label());

    if (const std::optional<QString> text = badge()) {
        const double badgeRadius = parts.badge.height() / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(Brand::accentB(), 0.16));
        painter.drawRoundedRect(parts.badge, badgeRadius, badgeRadius);
        painter.setFont(parts.badgeFont);
        painter.setPen(Brand::accentB());
        painter.drawText(parts.badge, Qt::AlignCenter, *text);
    }

    const bool active = indicatorActive();
    painter.setPen(Qt::NoPen);
    painter.setBrush(indicatorColour(active));
    const QRectF area = parts.indicator;
    if (reduceMotion_) {
        // Up and back down within one loop of the animation, easing in and out at both ends.
        double pulse = active ? 1.0 : 0.0;
        // The cosine turns the running value into a rise and fall: 0 gives 0, 0.25 gives 0.5, 0.5
        // gives 1 and 1 gives 0 again, so the loop restarts without a jump.
        if (pulse_.state() == QAbstractAnimation::Running)
            pulse = (1.0 - std::cos(2.0 * M_PI * pulse_.currentValue().toDouble())) / 2.0;
        const double h = BarContent::dotHeight(active, pulse);
        const QRectF dot(area.x(), area.center().y() - h / 2.0, kDotWidth, h);
        painter.drawRoundedRect(dot, kDotWidth / 2.0, kDotWidth / 2.0);
        return;
    }
    for (int i = 0; i < BarContent::kWaveBars; ++i) {
        const double h = wave_[i];
        const QRectF bar(area.x() + i * (kBarWidth + kBarSpacing), area.center().y() - h / 2.0,
                         kBarWidth, h);
        painter.drawRoundedRect(bar, kBarWidth / 2.0, kBarWidth / 2.0);
    }
}

void FloatingBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A set pressGlobal_ marks a left press in progress; moves and releases without one are
    // ignored.
    pressGlobal_ = event->globalPosition().toPoint();
    pressOrigin_ = pos();
    dragging_ = false;
}

void FloatingBar::mouseMoveEvent(QMouseEvent* event) {
    if (!pressGlobal_)
        return;
    const QPoint delta = event->globalPosition().toPoint() - *pressGlobal_;
    // Small jitters below the platform's drag distance still count as a click. Once dragging has
    // begun the test is skipped, so the bar can be moved back close to its start.
    if (!dragging_ && delta.manhattanLength() < QApplication::startDragDistance())
        return;
    dragging_ = true;
    // The total distance is added to the origin at the press, so rounding does not build up over
    // many moves.
    move(pressOrigin_ + delta);
}

void FloatingBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressGlobal_)
        return;
    pressGlobal_.reset();
    // A drag ends here without reaching tap(), so dropping the bar never steps the pin.
    if (dragging_) {
        dragging_ = false;
        emit dragged(pos());
        return;
    }
    tap(event->position());
}

void FloatingBar::tap(const QPointF& position) {
    // Only the name and the badge answer, and never during a dictation (its language is fixed).
    if (Phases::isBusy(state_.phase()))
        return;
    const Layout parts = layout();
    if (parts.label.contains(position) || parts.badge.contains(position))
        state_.cycleSessionPin();
}

void FloatingBar::contextMenuEvent(QContextMenuEvent* event) {
    // menu_ is a QPointer, so it reads as null once the menu has been destroyed.
    if (menu_)
        menu_->popup(event->globalPos());
}

} // namespace vesk
