/*
 * Decides whether a viewer frame shows a play's visible objects in all its timeline frames.
 * PlayPoses turns object states into canvas-pixel points and, for linings, into lines with one
 * fixed coordinate. FrameFits tests both against the frame: ofStrategy gathers the inputs from a
 * strategy, ofPlay splits objects into points and lines, and of gives the verdict. Points and
 * lines must be computed with the same canvas as the frame, or the comparison means nothing.
 */
#include "presentation/painting/frame_fit.h"

#include "domain/editor/selection_shape.h"

#include "core/numbers.h"

#include <cmath>

namespace velmora {

QString FieldLine::toString() const
{
    return QStringLiteral("FieldLine(%1 = %2)")
        .arg(axis == LineAxis::x ? QStringLiteral("x") : QStringLiteral("y"), formatDouble(value));
}

namespace PlayPoses {

std::vector<QPointF> of(const FrameStates& frames, const IncludeTest& include, QSizeF canvas)
{
    std::vector<QPointF> points;
    // Scales a normalised position to canvas pixels and drops it when either coordinate is not
    // finite, so one bad knot cannot spoil the result.
    auto add = [&](const Position& p) {
        const double x = p.x() * canvas.width();
        const double y = p.y() * canvas.height();
        if (std::isfinite(x) && std::isfinite(y))
            points.emplace_back(x, y);
    };
    for (const ObjectStateMap* states : frames) {
        if (!states)
            continue;
        for (const auto& [id, state] : *states) {
            if (!state.isVisible() || !include(id))
                continue;
            add(state.position());
            // The knots count too, since an object moving along a curved path can leave the frame
            // between two positions that are both inside it.
            if (state.trajectoryIn())
                for (const Position& knot : state.trajectoryIn()->knots())
                    add(knot);
        }
    }
    return points;
}

std::optional<QRectF> bounds(const std::vector<QPointF>& points)
{
    return SelectionGeometry::boundingBox(points);
}

std::vector<FieldLine> lines(const AxisTest& axis, const FrameStates& frames, QSizeF canvas)
{
    std::vector<FieldLine> result;
    for (const ObjectStateMap* states : frames) {
        if (!states)
            continue;
        for (const auto& [id, state] : *states) {
            if (!state.isVisible())
                continue;
            const std::optional<LineAxis> a = axis(id);
            if (!a)
                continue;
            // Only the coordinate that stays constant along the line is kept; the state's other
            // coordinate is ignored, even when it is not finite.
            const double value = *a == LineAxis::y ? state.position().y() * canvas.height()
                                                   : state.position().x() * canvas.width();
            if (std::isfinite(value))
                result.push_back({ *a, value });
        }
    }
    return result;
}

std::optional<LineAxis> lineAxisOf(const QString& typeName, const JsonMap& properties)
{
    if (typeName != QLatin1String("lining"))
        return std::nullopt;
    // A missing or non-string orientation counts as horizontal, which maps to axis x: such a
    // lining is judged by its x coordinate. Any other string gives axis y.
    const Json& json = properties.json();
    QString orientation = QStringLiteral("horizontal");
    if (json.is_object()) {
        auto found = json.find("orientation");
        if (found != json.end() && found->is_string())
            orientation = QString::fromStdString(found->get<std::string>());
    }
    return orientation == QLatin1String("horizontal") ? LineAxis::x : LineAxis::y;
}

// The result holds pointers into the strategy's frames, not copies, so it must not be used after
// the strategy changes or is gone.
FrameStates statesOf(const Strategy& strategy)
{
    FrameStates frames;
    for (const TimelineFrame& frame : strategy.frames())
        frames.push_back(&frame.objectStates());
    return frames;
}

} // namespace PlayPoses

namespace FrameFits {

QSizeF canvasOf(const FieldConfiguration& configuration)
{
    return QSizeF(
        configuration.baseCanvasWidth(), configuration.width() * configuration.pixelsPerMeter());
}

FrameFit of(const ViewerFrame& frame, const std::vector<QPointF>& points,
    const std::vector<FieldLine>& lines)
{
    if (!frame.holdsAll(points))
        return FrameFit::clips;
    const QSizeF span = frame.fieldSpan();
    for (const FieldLine& line : lines) {
        // A line only has to cross the frame's span on its own axis, as its extent along the other
        // is not considered. The 0.01 pixel slack absorbs rounding: with centre y 300 and height
        // 200, a line at y = 400.005 still holds and one at 400.02 clips.
        const bool crosses = line.axis == LineAxis::y
            ? std::fabs(line.value - frame.center().y()) <= span.height() / 2 + 0.01
            : std::fabs(line.value - frame.center().x()) <= span.width() / 2 + 0.01;
        if (!crosses)
            return FrameFit::clips;
    }
    return FrameFit::holds;
}

FrameFit ofPlay(const ViewerFrame& frame, const AxisTest& axis, const FrameStates& frames,
    const IncludeTest& include, QSizeF canvas)
{
    // An object with an axis is left out of the points, because its position along its own line
    // would otherwise count as something the frame must contain. It is tested as a line instead.
    const std::vector<QPointF> points = PlayPoses::of(
        frames, [&](const QString& id) { return include(id) && !axis(id); }, canvas);
    const std::vector<FieldLine> lines = PlayPoses::lines(
        [&](const QString& id) -> std::optional<LineAxis> {
            if (!include(id))
                return std::nullopt;
            return axis(id);
        },
        frames, canvas);
    return of(frame, points, lines);
}

FrameFit ofStrategy(const Strategy& strategy)
{
    const QSizeF canvas = canvasOf(strategy.fieldConfiguration());
    const std::optional<ViewerFrame> frame
        = ViewerFrame::authoredFromMetadata(strategy.metadata(), canvas);
    // Without an authored frame there is nothing to test, so no poses are collected.
    if (!frame)
        return FrameFit::automatic;
    const StrategyObjectMap& objects = strategy.objects();
    return ofPlay(
        *frame,
        [&](const QString& id) -> std::optional<LineAxis> {
            const StrategyObject* o = objects.find(id);
            return o ? PlayPoses::lineAxisOf(enumName(o->type()), o->properties()) : std::nullopt;
        },
        PlayPoses::statesOf(strategy),
        [&](const QString& id) {
            // A state whose id has no object in the strategy is skipped, as is an object that is
            // globally hidden.
            const StrategyObject* o = objects.find(id);
            return o && o->isGloballyVisible();
        },
        canvas);
}

} // namespace FrameFits

} // namespace velmora
