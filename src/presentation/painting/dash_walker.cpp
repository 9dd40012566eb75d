/*
 * Cuts lines into dashes by measured length. walk does this for polylines, carrying the unspent
 * part of a dash or gap across vertices so that a dash can bend round a corner; dashed and
 * dashedContours gather its pieces into one path. dashedCircle works on its own and fits a whole
 * number of arcs to the circle.
 */
#include "presentation/painting/dash_walker.h"

#include <QLineF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora::DashWalker {

namespace {

// More pieces than this are drawn as a solid line: a pattern far finer than a pixel would
// otherwise cost a hang rather than a picture.
constexpr double maxPieces = 100000.0;

double lengthOf(const QPolygonF& polyline)
{
    double length = 0.0;
    for (qsizetype i = 1; i < polyline.size(); ++i)
        length += QLineF(polyline[i - 1], polyline[i]).length();
    return length;
}

// Estimates the number of pieces: pattern {6, 4} over length 1000 gives 1000 / 10 * 2 = 200.
// Negative entries count as 0, as they do in walk, and an empty or all-zero pattern fails before
// the division.
bool canAdvance(const std::vector<double>& pattern, double length)
{
    double total = 0.0;
    for (double p : pattern) {
        if (!std::isfinite(p))
            return false;
        total += std::max(p, 0.0);
    }
    return total > 0.0 && length / total * static_cast<double>(pattern.size()) < maxPieces;
}

void addOpen(QPainterPath& path, const QPolygonF& piece)
{
    if (piece.size() < 2)
        return;
    path.moveTo(piece.front());
    for (qsizetype i = 1; i < piece.size(); ++i)
        path.lineTo(piece[i]);
}

} // namespace

void walk(const QPolygonF& polyline, const std::vector<double>& pattern,
    const std::function<void(const QPolygonF&)>& dash)
{
    if (polyline.size() < 2)
        return;
    const double total = lengthOf(polyline);
    if (!std::isfinite(total))
        return;
    // Has to come before pattern[0] is read and before the loop, which would never end on a
    // pattern of zeros.
    if (!canAdvance(pattern, total)) {
        dash(polyline);
        return;
    }
    std::size_t index = 0;
    double left = std::max(pattern[0], 0.0); // of the current dash or gap
    bool on = true;
    QPolygonF piece { polyline.front() };
    for (qsizetype i = 1; i < polyline.size(); ++i) {
        const QPointF a = polyline[i - 1];
        const QPointF b = polyline[i];
        const double length = QLineF(a, b).length();
        if (!std::isfinite(length))
            return;
        double at = 0.0;
        // Strictly greater, so a piece ending exactly on a vertex switches at the start of the
        // next segment. With {3, 2} and two segments of 5, the first gap uses up segment one and
        // the second dash starts at the vertex.
        while (length - at > left) {
            at += left;
            const QPointF p = a + (b - a) * (at / length);
            if (on) {
                piece.append(p);
                dash(piece);
            }
            piece = QPolygonF { p };
            // Switches apart from the index, so a pattern with an odd count swaps its on and off
            // lengths at each repeat; {4} gives 4 on, 4 off.
            on = !on;
            index = (index + 1) % pattern.size();
            left = std::max(pattern[index], 0.0);
        }
        left -= length - at;
        if (on)
            piece.append(b);
    }
    if (on && piece.size() >= 2)
        dash(piece);
}

QPainterPath dashed(const QPolygonF& polyline, const std::vector<double>& pattern)
{
    QPainterPath path;
    walk(polyline, pattern, [&](const QPolygonF& piece) { addOpen(path, piece); });
    return path;
}

QPainterPath dashedContours(const QPainterPath& path, const std::vector<double>& pattern)
{
    QPainterPath out;
    QPolygonF contour;
    auto flush = [&] {
        walk(contour, pattern, [&](const QPolygonF& piece) { addOpen(out, piece); });
        contour.clear();
    };
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        contour = polygon;
        flush();
    }
    return out;
}

QPainterPath dashedCircle(QPointF center, double radius, double dash, double gap)
{
    QPainterPath path;
    const double step = dash + gap;
    const double circumference = 2 * std::numbers::pi * radius;
    if (!(step > 0) || !(circumference > 0) || !std::isfinite(step)
        || !std::isfinite(circumference))
        return path;
    const double count = std::round(circumference / step);
    const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    // Tested while still a double, since a huge count would not fit the int below.
    if (count > maxPieces) {
        path.addEllipse(box);
        return path;
    }
    const int n = static_cast<int>(std::max(1.0, count));
    // Radius 20 with dash 6 and gap 4: 125.7 / 10 rounds to 13 arcs, one every 27.7 degrees, each
    // sweeping 0.6 of that, 16.6 degrees.
    const double stepDegrees = 360.0 / n;
    const double sweepDegrees = dash / step * stepDegrees;
    for (int i = 0; i < n; ++i) {
        // Qt's arcs run counter-clockwise on screen; ours run clockwise (y down).
        const double start = -i * stepDegrees;
        // Starts a new subpath at the arc's first point; arcTo alone would draw a line across the
        // gap.
        path.arcMoveTo(box, start);
        path.arcTo(box, start, -sweepDegrees);
    }
    return path;
}

} // namespace velmora::DashWalker
