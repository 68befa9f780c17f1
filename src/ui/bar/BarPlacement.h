#pragma once

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <optional>

namespace vesk::BarPlacement {

// How far above the bottom of the screen's available area the bar sits by default.
inline constexpr int kBottomMargin = 24;

// Where the bar of `size` goes: the stored origin while a bar there would touch the available
// area of some screen; otherwise centred at the bottom of `primaryArea` (the primary screen's
// area without panels), kBottomMargin above its bottom edge.
QPoint preferredOrigin(const std::optional<QPointF>& stored, QSize size,
                       const QList<QRect>& availableAreas, const QRect& primaryArea);

} // namespace vesk::BarPlacement
