#pragma once

#include "ui/bar/BarContent.h"

#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <array>
#include <optional>

namespace vesk {

class AppState;
class Prefs;

// The floating bar's window: a small dark capsule with the name, the language badge and a level
// indicator (a waveform, or a pulsing dot when the desktop asks for less motion). It never takes
// the keyboard focus, so the caret stays in the application being dictated into. A click on the
// name or the badge steps the session's pinned language while nothing is dictated; dragging
// moves the bar; a right click opens the menu given with setMenu(). Main thread only.
class FloatingBar : public QWidget {
    Q_OBJECT
  public:
    static constexpr QSize kSize{176, 46};

    FloatingBar(AppState& state, Prefs& prefs, QWidget* parent = nullptr);

    // The pulsing dot instead of the waveform.
    void setReduceMotion(bool reduce);
    bool reduceMotion() const { return reduceMotion_; }
    // The menu a right click opens (Vesk's status menu, for desktops without a tray).
    void setMenu(QMenu* menu) { menu_ = menu; }

    // What the bar shows now.
    QString label() const;
    std::optional<QString> badge() const;
    // The indicator is live: the waveform follows the level (recording), the dot pulses (busy).
    bool indicatorActive() const;
    // Where the name is drawn, in the bar's coordinates (a click there steps the pin).
    QRectF labelArea() const { return layout().label; }
    // The whole row: name, badge and indicator.
    QRectF contentArea() const {
        const Layout row = layout();
        return row.label.united(row.badge).united(row.indicator);
    }
    // The heights the waveform's bars are heading for.
    std::array<double, BarContent::kWaveBars> waveTargets() const;

  signals:
    // The user dropped the bar at `origin` (its top-left corner, in screen coordinates).
    void dragged(QPoint origin);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    struct Layout {
        QFont labelFont;
        QFont badgeFont;
        QRectF label;
        QRectF badge;
        QRectF indicator;
    };
    // The row at the given size step: 0 is the full size, each step a little smaller.
    Layout layout(int step) const;
    // The largest row that fits inside the capsule.
    Layout layout() const;
    void follow();
    void stepWave();
    void tap(const QPointF& position);

    AppState& state_;
    Prefs& prefs_;
    bool reduceMotion_ = false;
    QPointer<QMenu> menu_;

    // The waveform eases towards its targets frame by frame.
    std::array<double, BarContent::kWaveBars> wave_{};
    QTimer waveTimer_;
    // The dot's pulse, 0 to 1 and back, while it is live.
    QVariantAnimation pulse_;

    // A press that may become a drag.
    std::optional<QPoint> pressGlobal_;
    QPoint pressOrigin_;
    bool dragging_ = false;
};

} // namespace vesk
