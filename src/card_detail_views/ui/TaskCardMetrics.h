#pragma once

#include <QtGlobal>

namespace tolvan::TaskCardMetrics {

// The task card's control faces (its symbol buttons and the status pill): 24 points high, their corners rounded by
// 7 points.
constexpr qreal controlSidePoints = 24;
constexpr qreal controlCornerPoints = 7;

} // namespace tolvan::TaskCardMetrics
