#include "presentation/painters/drawing_painter.h"

#include "presentation/painting/dash_walker.h"
#include "presentation/painting/layer_cache.h"

#include "domain/animation/trajectory_math.h"

#include "activities/core/argb_color.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora::DrawingPainter {

namespace {

QPointF onCanvas(const Position& p, QSizeF size)
{
    return QPointF(p.x() * size.width(), p.y() * size.height());
}

bool hasCurve(const ObjectState& state)
{
    return state.trajectoryIn() && state.trajectoryIn()->knots().size() >= 2;
}

QColor withOpacity(int64_t argb, double opacity)
{
    QColor c = argbColor(argb);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

struct Visit {
    int index;
    Position position;
    const ObjectState* state;
};

} // namespace

double arrowHeadLength(double w)
{
    return std::min(2 * w + 12, 24.0);
}

double arrowHeadHalfAngle(double w)
{
    return std::max(0.6 - 0.03 * w, 0.3);
}

void drawArrowHead(QPainter& canvas, QSizeF canvasSize, const Position& before, const QPen& pen,
    const Position& tip)
{
    const QPointF t = onCanvas(tip, canvasSize);
    const QPointF p = onCanvas(before, canvasSize);
    const double alpha = std::atan2(t.y() - p.y(), t.x() - p.x());
    const double length = arrowHeadLength(pen.widthF());
    const double phi = arrowHeadHalfAngle(pen.widthF());
    QPen head = pen;
    head.setCapStyle(Qt::RoundCap);
    canvas.setPen(head);
    for (double side : { -phi, phi })
        canvas.drawLine(t, t - QPointF(std::cos(alpha + side), std::sin(alpha + side)) * length);
}

void renderDrawing(QPainter& canvas, QSizeF canvasSize, int64_t color, const QString& drawingType,
    const QString& pathKind, const std::vector<Position>& points, double strokeWidth)
{
    if (points.empty())
        return;
    const bool smooth = pathKind == QLatin1String("catmullRom") && points.size() >= 3;
    const bool arrow = drawingType == QLatin1String("arrow") && points.size() >= 2;
    // A drawing stays where it was drawn: its stroke is kept as pixels, keyed by its points.
    QByteArray key("drawing");
    appendKey(key, color);
    for (const double v : { strokeWidth, canvasSize.width(), canvasSize.height(),
             smooth ? 1.0 : 0.0, arrow ? 1.0 : 0.0 })
        appendKey(key, v);
    QPolygonF corners;
    for (const Position& p : points) {
        appendKey(key, p.x());
        appendKey(key, p.y());
        corners.append(onCanvas(p, canvasSize));
    }
    const QRectF box = corners.boundingRect();
    // A Catmull-Rom curve stays near its control points, overshooting by a fraction of a span;
    // the head reaches its length beyond the tip.
    const double reach = (smooth ? std::max(box.width(), box.height()) / 4 : 0.0)
        + arrowHeadLength(strokeWidth) + std::abs(strokeWidth) + 2;
    canvas.save();
    LayerCache::instance().paint(
        canvas, key, box.adjusted(-reach, -reach, reach, reach), [&](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            const QPen pen(
                argbColor(color), strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            const std::vector<Position> line
                = smooth ? trajectory_math::sampleCatmullRomPolyline(points, 12) : points;
            QPainterPath path;
            path.moveTo(onCanvas(line.front(), canvasSize));
            for (std::size_t i = 1; i < line.size(); ++i)
                path.lineTo(onCanvas(line[i], canvasSize));
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
            if (arrow)
                drawArrowHead(p, canvasSize, points[points.size() - 2], pen, points.back());
        });
    canvas.restore();
}

ShowPathsPlan computeShowPathsPlan(int a, const std::vector<TimelineFrame>& keyframes,
    bool isPlaying, const QString& id, const ObjectStateMap& liveStates, bool skipLast)
{
    ShowPathsPlan plan;
    if (keyframes.empty())
        return plan;
    const int last = std::clamp(a, 0, static_cast<int>(keyframes.size()) - 1);
    std::vector<Visit> visits;
    for (int i = 0; i <= last; ++i) {
        const ObjectState* state = keyframes[static_cast<std::size_t>(i)].objectStates().find(id);
        if (state && state->isVisible())
            visits.push_back({ i, state->position(), state });
    }
    std::size_t kept = visits.size();
    bool dropped = false;
    if (skipLast && visits.size() >= 2 && visits.back().index == last
        && visits[visits.size() - 2].index == last - 1) {
        const Visit& v = visits.back();
        if (!(v.position == visits[visits.size() - 2].position) || hasCurve(*v.state)) {
            kept = visits.size() - 1;
            dropped = true;
        }
    }
    if (kept > 0)
        plan.pathPoints.push_back(visits[0].position);
    for (std::size_t k = 1; k < kept; ++k) {
        const Visit& v = visits[k];
        const Visit& previous = visits[k - 1];
        if (v.index == previous.index + 1 && hasCurve(*v.state)) {
            const std::vector<Position> curve = trajectory_math::projectTrajectoryForRender(
                *v.state->trajectoryIn(), previous.position, v.position);
            plan.pathPoints.insert(
                plan.pathPoints.end(), curve.begin() + (curve.empty() ? 0 : 1), curve.end());
        } else {
            plan.pathPoints.push_back(v.position);
        }
    }
    const ObjectState* live = liveStates.find(id);
    if (isPlaying && live && live->isVisible() && !dropped) {
        const std::size_t next = static_cast<std::size_t>(last) + 1;
        const ObjectState* nextState
            = next < keyframes.size() ? keyframes[next].objectStates().find(id) : nullptr;
        if (!visits.empty() && visits.back().index == last && nextState && hasCurve(*nextState)) {
            const std::vector<Position> curve = trajectory_math::projectTrajectoryForRender(
                *nextState->trajectoryIn(), visits.back().position, nextState->position());
            std::size_t nearest = 0;
            double best = std::numeric_limits<double>::infinity();
            for (std::size_t i = 0; i < curve.size(); ++i) {
                const double dx = curve[i].x() - live->position().x();
                const double dy = curve[i].y() - live->position().y();
                const double d = dx * dx + dy * dy;
                if (d < best) {
                    best = d;
                    nearest = i;
                }
            }
            for (std::size_t i = 1; i < nearest; ++i)
                plan.pathPoints.push_back(curve[i]);
        }
        plan.pathPoints.push_back(live->position());
    }
    for (const Visit& v : visits)
        plan.keyframeDots.push_back(v.position);
    return plan;
}

void renderSingleObjectPath(QPainter& canvas, QSizeF canvasSize, int currentIndex,
    const std::vector<TimelineFrame>& keyframes, bool isPlaying, int64_t color,
    const QString& objectId, const ObjectStateMap& liveStates, bool skipLast)
{
    const ShowPathsPlan plan
        = computeShowPathsPlan(currentIndex, keyframes, isPlaying, objectId, liveStates, skipLast);
    if (plan.pathPoints.size() < 2)
        return;
    QPolygonF line;
    for (const Position& p : plan.pathPoints)
        line.append(onCanvas(p, canvasSize));
    QPolygonF dots;
    for (const Position& dot : plan.keyframeDots)
        dots.append(onCanvas(dot, canvasSize));
    const auto draw = [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(withOpacity(color, 0.4), 2, Qt::SolidLine, Qt::RoundCap));
        // Dash by dash: each is a small fill, where the whole dashed path is one stroke as
        // large as the path's box. Dashes never overlap, so the pixels are the same.
        DashWalker::walk(line, { 8, 4 }, [&](const QPolygonF& dash) { p.drawPolyline(dash); });
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(color, 0.6));
        for (const QPointF& dot : dots)
            p.drawEllipse(dot, 2.5, 2.5);
    };
    canvas.save();
    if (isPlaying) {
        // The path grows with every frame of a run: nothing to keep.
        draw(canvas);
    } else {
        // A still frame repeats its paths while the user edits other objects.
        QByteArray key("path");
        appendKey(key, color);
        for (const QPolygonF* points : { &line, &dots }) {
            appendKey(key, static_cast<int64_t>(points->size()));
            for (const QPointF& point : *points) {
                appendKey(key, point.x());
                appendKey(key, point.y());
            }
        }
        const QRectF bounds
            = line.boundingRect().united(dots.boundingRect()).adjusted(-4, -4, 4, 4);
        LayerCache::instance().paint(canvas, key, bounds, draw);
    }
    canvas.restore();
}

void renderObjectPaths(QPainter& canvas, QSizeF canvasSize, int currentIndex,
    const std::vector<TimelineFrame>& keyframes, bool isPlaying, const ObjectStateMap& liveStates,
    const std::vector<const StrategyObject*>& objects, const QSet<QString>* pathObjectIds,
    const QSet<QString>* skipLastSegmentObjectIds)
{
    for (const StrategyObject* object : objects) {
        if (!object->isGloballyVisible())
            continue;
        if (object->type() != StrategyObjectType::player
            && object->type() != StrategyObjectType::ball)
            continue;
        if (pathObjectIds && !pathObjectIds->contains(object->id()))
            continue;
        renderSingleObjectPath(canvas, canvasSize, currentIndex, keyframes, isPlaying,
            object->color(), object->id(), liveStates,
            skipLastSegmentObjectIds && skipLastSegmentObjectIds->contains(object->id()));
    }
}

} // namespace velmora::DrawingPainter
