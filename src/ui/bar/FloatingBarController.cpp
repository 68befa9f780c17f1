#include "ui/bar/FloatingBarController.h"

#include "platform/DesktopSettings.h"
#include "platform/FloatingWindows.h"
#include "state/Prefs.h"
#include "ui/bar/BarPlacement.h"
#include "ui/bar/FloatingBar.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>

namespace vesk {

namespace {

// A rectangle with fully rounded ends, in whole pixels.
QRegion capsuleRegion(const QRect& area) {
    const int side = area.height();
    // For an area 170 by 40 at (3, 3), the middle is 130 wide from x 23, and circles of 40 start
    // at x 3 and x 133. The extra 1 is there because QRect::right() is the last pixel inside, not
    // the edge after it.
    QRegion region(QRect(area.left() + side / 2, area.top(), area.width() - side, side));
    region += QRegion(QRect(area.topLeft(), QSize(side, side)), QRegion::Ellipse);
    region += QRegion(QRect(QPoint(area.right() + 1 - side, area.top()), QSize(side, side)),
                      QRegion::Ellipse);
    return region;
}

} // namespace

FloatingBarController::FloatingBarController(AppState& state, Prefs& prefs,
                                             DesktopSettings& desktop, FloatingWindows& windows,
                                             QObject* parent)
    : QObject(parent), state_(state), prefs_(prefs), desktop_(desktop), windows_(windows) {
    // "Show bar" in the menu (or the settings) shows the bar at once, and hides it at once when
    // turned off, even during a dictation: the next one shows it again.
    connect(&prefs_, &Prefs::showBarAlwaysChanged, this, [this] {
        if (prefs_.showBarAlways() || keepShown_)
            show();
        else
            hide();
    });
}

// Defined here because unique_ptr needs the complete FloatingBar type to delete it, and the header
// only declares the class.
FloatingBarController::~FloatingBarController() = default;

void FloatingBarController::dictationWantsBar(bool wanted) {
    dictationWants_ = wanted;
    follow();
}

void FloatingBarController::setKeepShown(bool keep) {
    keepShown_ = keep;
    follow();
}

void FloatingBarController::setMenu(QMenu* menu) {
    // Kept as well as passed on, since the bar may not exist yet; show() hands it over on
    // creation.
    menu_ = menu;
    if (bar_)
        bar_->setMenu(menu);
}

void FloatingBarController::follow() {
    // Where each show takes the focus, a bar that has shown stays: hidden, the next dictation
    // would show it again and take the focus from the field the user dictates into.
    const bool stayUp = shown() && windows_.showingTakesFocus();
    if (dictationWants_ || prefs_.showBarAlways() || keepShown_ || stayUp)
        show();
    else
        hide();
}

bool FloatingBarController::shown() const {
    return bar_ && bar_->isVisible();
}

QPoint FloatingBarController::preferredOrigin() const {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect primaryArea = primary ? primary->availableGeometry() : QRect();
    // With a primary area of 1920 by 1080 at (0, 0) and no usable stored origin, the bar lands at
    // x 872, y 1010.
    return BarPlacement::preferredOrigin(prefs_.barOrigin(), FloatingBar::kSize, areas,
                                         primaryArea);
}

void FloatingBarController::show() {
    if (!bar_) {
        bar_ = std::make_unique<FloatingBar>(state_, prefs_);
        bar_->setMenu(menu_);
        connect(bar_.get(), &FloatingBar::dragged, this,
                [this](QPoint origin) { prefs_.setBarOrigin(QPointF(origin)); });
    }
    // Read again on each call, so a changed desktop setting takes effect even on a bar that is
    // already up.
    bar_->setReduceMotion(desktop_.reduceMotion());
    if (bar_->isVisible()) {
        bar_->raise();
        return;
    }
    // Reached only when the bar was hidden; a visible one is raised above and keeps its place.
    bar_->move(preferredOrigin());
    // Without a compositor the transparent corners would show black: the window takes the
    // capsule's shape instead.
    if (windows_.compositing())
        bar_->clearMask();
    else
        bar_->setMask(capsuleRegion(bar_->rect().adjusted(3, 3, -3, -3)));
    // winId() creates the native window if there is none yet, so the call has a window to work on
    // before show() maps it.
    windows_.showOnEveryWorkspace(bar_->winId());
    bar_->show();
}

void FloatingBarController::hide() {
    if (bar_)
        bar_->hide();
}

} // namespace vesk
