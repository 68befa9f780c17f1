#include "ui/bar/BarPlacement.h"

#include <cmath>

namespace vesk::BarPlacement {

QPoint preferredOrigin(const std::optional<QPointF>& stored, QSize size,
                       const QList<QRect>& availableAreas, const QRect& primaryArea) {
    if (stored && std::isfinite(stored->x()) && std::isfinite(stored->y())) {
        const QRect bar(stored->toPoint(), size);
        for (const QRect& area : availableAreas) {
            if (area.intersects(bar))
                return bar.topLeft();
        }
    }
    // Qt's y axis points down: the bottom of the area is its top plus its height.
    return QPoint(primaryArea.x() + (primaryArea.width() - size.width()) / 2,
                  primaryArea.y() + primaryArea.height() - kBottomMargin - size.height());
}

} // namespace vesk::BarPlacement
