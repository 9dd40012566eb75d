#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>

#include <functional>
#include <vector>

namespace velmora {

// Dashes that the painters lay out themselves, so that a pattern starts with a dash at the
// start of every line and the last piece is cut at its end, whatever the device.
namespace DashWalker {

// Calls `dash` with every drawn piece of the open polyline, in order. The pattern alternates
// on and off lengths starting with on and repeats; a pattern that cannot advance (no positive,
// finite total) draws the whole polyline as one piece.
void walk(const QPolygonF& polyline, const std::vector<double>& pattern,
    const std::function<void(const QPolygonF&)>& dash);
// The drawn pieces of the polyline as one path of open subpaths.
QPainterPath dashed(const QPolygonF& polyline, const std::vector<double>& pattern);
// The same for every contour of a path (curves flattened); each contour starts afresh.
QPainterPath dashedContours(const QPainterPath& path, const std::vector<double>& pattern);
// n = max(1, round(2 pi r / (dash + gap))) arcs, arc i from angle i 2 pi / n sweeping
// dash / (dash + gap) of that step; empty when the step or the circumference is not positive.
QPainterPath dashedCircle(QPointF center, double radius, double dash, double gap);

} // namespace DashWalker

} // namespace velmora
