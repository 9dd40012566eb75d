/*
 * Draws what marks a selection: rings, glows, handles, the frame around several objects, the box
 * dragged to select, and the coloured hit shapes. renderSelectionIndicators walks the selected ids
 * and draws them by type; most of its helpers also append a circle to a shared list, from which
 * the group frame is computed after the loop. Rings and the group outline go through SpriteCache
 * and glows through BlurCache, so repeated repaints can reuse them. The last group outline is kept
 * in a static, which ties this code to one thread.
 */
#include "presentation/field_editor/painting/canvas_layers.h"

#include "presentation/painters/measure_painter.h"
#include "presentation/painting/blur_cache.h"
#include "presentation/painting/dash_walker.h"
#include "presentation/painting/field_measurement.h"
#include "presentation/painting/sprite_cache.h"
#include "presentation/painting/strategy_renderer.h"

#include "domain/editor/object_properties.h"
#include "domain/editor/object_state_manager.h"
#include "domain/editor/selection_turn.h"
#include "domain/editor/text_block.h"

#include "activities/core/field_renderer_base.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora::CanvasLayers {

namespace {

using Circles = std::vector<std::pair<QPointF, double>>;

// One full turn in radians, the limit for the arc that renderTurnTrace shows.
constexpr double fullTurn = 6.283185307179586;

QPen strokePen(const QColor& color, double width, Qt::PenCapStyle cap = Qt::SquareCap)
{
    QPen pen(color, width);
    pen.setCapStyle(cap);
    return pen;
}

// The paints of the indicators at object scale s.
struct IndicatorPaints {
    // Widths and blur grow together with this scale: at 2 the ring is 6 wide, its glow 16 and the
    // sigma 6.
    double s;
    QPen ring() const { return strokePen(opaque(selectionColor), 3 * s); }
    QPen glow() const { return strokePen(colorAt(selectionColor, 0.3), 8 * s); }
    double glowSigma() const { return 3 * s; }
    QPen outline() const { return strokePen(opaque(selectionColor), 2 * s); }
    QPen rim() const { return strokePen(opaque(white), 2 * s); }
};

// A sigma that is not positive, as at scale 0, goes past the blur cache and strokes the path
// plainly.
void strokeGlow(QPainter& canvas, const QPainterPath& path, const IndicatorPaints& paints)
{
    if (paints.glowSigma() > 0)
        BlurCache::instance().stroke(canvas, path, paints.glow(), paints.glowSigma());
    else
        canvas.strokePath(path, paints.glow());
}

// Filling a path leaves the painter's own pen and brush as they were, unlike strokeCircle, which
// sets both.
void fillCircle(QPainter& canvas, QPointF center, double radius, const QColor& color)
{
    QPainterPath path;
    path.addEllipse(center, radius, radius);
    canvas.fillPath(path, color);
}

// Draws a ring through the sprite cache where the pen allows it and directly otherwise. Both ways
// leave the pen set and the brush empty, and later drawing may build on that.
void strokeCircle(QPainter& canvas, QPointF center, double radius, const QPen& pen)
{
    // The cache key holds radius, width, colour and join. A dashed pen or a patterned brush would
    // look different under the same key, so such pens are painted directly. The cap is left out
    // because a closed circle has no ends.
    if (pen.style() == Qt::SolidLine && pen.brush().style() == Qt::SolidPattern) {
        // The rings move with the selection on every drag update: copied, not painted.
        const double reach = std::abs(radius) + std::abs(pen.widthF()) / 2 + 1;
        // The sprite is painted around the origin and placed at the centre, so moving a ring keeps
        // its key. Its box adds half the pen and one unit for soft edges: radius 25 with width 2
        // reaches 27.
        SpriteCache::instance().draw(canvas, center, QRectF(-reach, -reach, 2 * reach, 2 * reach),
            SpriteCache::lookOf("ring",
                { radius, pen.widthF(), static_cast<double>(pen.color().rgba()),
                    static_cast<double>(pen.joinStyle()) }),
            [&](QPainter& target) {
                target.setPen(pen);
                target.setBrush(Qt::NoBrush);
                target.drawEllipse(QPointF(), radius, radius);
            });
        // What follows was painted with the ring's paint left set.
        canvas.setPen(pen);
        canvas.setBrush(Qt::NoBrush);
        return;
    }
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
    canvas.drawEllipse(center, radius, radius);
}

// A rimmed handle: the white rim, then the filled dot over it.
void rimmedHandle(QPainter& canvas, QPointF center, const IndicatorPaints& paints)
{
    // The rim's pen covers 3 to 5 times the scale and the dot fills up to 4, so the outer half of
    // the rim stays visible. The reverse order would show the whole rim.
    strokeCircle(canvas, center, 4 * paints.s, paints.rim());
    fillCircle(canvas, center, 4 * paints.s, opaque(selectionColor));
}

// Gives a rectangle only if all four numbers are present; a partial object yields nullopt instead
// of a box with zeros in it. Signs and ranges are not checked here.
std::optional<QRectF> rectOf(const Json& bounds)
{
    if (!bounds.is_object())
        return std::nullopt;
    const auto left = ObjectProperties::number(bounds, "left");
    const auto top = ObjectProperties::number(bounds, "top");
    const auto width = ObjectProperties::number(bounds, "width");
    const auto height = ObjectProperties::number(bounds, "height");
    if (!left || !top || !width || !height)
        return std::nullopt;
    return QRectF(*left, *top, *width, *height);
}

// Entries without both coordinates are dropped and the rest close up. The result may therefore be
// shorter than the list, and callers must check its size.
std::vector<Position> verticesOf(const Json& list)
{
    std::vector<Position> vertices;
    if (!list.is_array())
        return vertices;
    for (const Json& vertex : list) {
        const auto x = ObjectProperties::number(vertex, "x");
        const auto y = ObjectProperties::number(vertex, "y");
        if (x && y)
            vertices.emplace_back(*x, *y);
    }
    return vertices;
}

// The annotationText property alone makes an object count as an annotation, whatever its type, so
// this test has to come before a switch on the type.
bool isAnnotation(const StrategyObject& object)
{
    return object.type() == StrategyObjectType::annotation
        || ObjectProperties::member(object.properties(), "annotationText");
}

// Finds the one selected object that carries the rotation handle. Players and balls with a manager
// state are gathered in selection order with their canvas positions, and turnLeadOf picks from
// them. The selection must not be null.
std::optional<QString> turnLead(const CanvasPaint& paint)
{
    OrderedMap<QString, QPointF> players;
    OrderedMap<QString, QPointF> balls;
    for (const QString& id : *paint.in.selectedObjectIds) {
        const StrategyObject* object = paint.objectById(id);
        if (!object)
            continue;
        const bool isPlayer = object->type() == StrategyObjectType::player;
        if (!isPlayer && object->type() != StrategyObjectType::ball)
            continue;
        const auto state = paint.managerState(id);
        if (!state)
            continue;
        (isPlayer ? players : balls).set(id, paint.toCanvas(state->position()));
    }
    return turnLeadOf(balls, players);
}

// Draws the stem, dot and arrow for turning an object. The painter must already have its origin at
// the object and be turned back against the view rotation, as renderSelectionIndicators leaves it.
void renderRotationHandle(QPainter& canvas, const CanvasPaint& paint, const QString& id,
    const ObjectGeometry* geometry, double ringRadius)
{
    const double s = paint.in.globalObjectScale;
    const double z = paint.safeZoom();
    // A default distance outside the ring, used when the geometry has no rotation handle.
    // Otherwise the handle's own distance from the anchor replaces it, so the dot is drawn as far
    // out as the geometry puts the handle.
    double d = ringRadius + 15 * s;
    if (geometry) {
        for (const HandleGeometry& handle : geometry->handles) {
            if (handle.type == HandleType::rotation) {
                d = QLineF(geometry->anchor, handle.position).length();
                break;
            }
        }
    }
    // Sizes follow the object scale but do not fall below a size on screen: at scale 1 and zoom
    // 0.5 the radius is 16 canvas units, which is 8 pixels.
    const double dotRadius = std::max(8 * s, 8 / z);
    const double g = std::max(15 * s, 15 / z);
    const double w = std::max(2 * s, 2 / z);
    const auto state = paint.managerState(id);
    // The caller turned the painter by minus the view rotation. Adding it here cancels that, so
    // the handle points along the object's own rotation on the canvas.
    const double a = (state ? state->rotation() : 0.0) + paint.rotation();
    const QPointF point(d * std::cos(a), d * std::sin(a));
    canvas.setPen(strokePen(opaque(selectionColor), w));
    canvas.drawLine(QPointF(0, 0), point);
    fillCircle(canvas, point, dotRadius, opaque(selectionColor));
    PainterStateGuard guard(canvas);
    // Puts the origin at the dot with the x axis along the stem, so the arrow is drawn in fixed
    // coordinates. For g = 15 its shaft runs from -5 to 5 and the two barbs end 2.5 behind the tip
    // and 2.5 to the side.
    canvas.translate(point);
    canvas.rotate(qRadiansToDegrees(a));
    canvas.setPen(strokePen(opaque(white), w, Qt::RoundCap));
    canvas.drawLine(QPointF(-g / 3, 0), QPointF(g / 3, 0));
    canvas.drawLine(QPointF(g / 3, 0), QPointF(g / 6, -g / 6));
    canvas.drawLine(QPointF(g / 3, 0), QPointF(g / 6, g / 6));
}

// Shows how far a turn has gone: a faint tick at the starting direction, an arc, and a full tick
// at the current one. It expects the same painter origin and rotation as renderRotationHandle.
void renderTurnTrace(
    QPainter& canvas, const CanvasPaint& paint, double startFacing, double ringRadius)
{
    const double s = paint.in.globalObjectScale;
    const double z = paint.safeZoom();
    const double tick = std::max(10 * s, 10 / z);
    const double w = std::max(2 * s, 2 / z);
    const double turn = paint.in.turnAngle;
    // A NaN turn counts as none. The clamp holds the arc to one turn, so an angle of 7 is shown as
    // about 6.283.
    const double sweep = std::isnan(turn) ? 0.0 : std::clamp(turn, -fullTurn, fullTurn);
    const double a = startFacing + paint.rotation();
    // Ticks start one line width outside the ring, and the arc below runs through their middle.
    const double b = ringRadius + w;
    const double e = b + tick;
    const auto along = [](double angle, double radius) {
        return QPointF(radius * std::cos(angle), radius * std::sin(angle));
    };
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(strokePen(colorAt(selectionColor, 0.4), w, Qt::RoundCap));
    canvas.drawLine(along(a, b), along(a, e));
    // Angles grow clockwise on the canvas (y down), Qt's arcs counter-clockwise.
    const double mid = (b + e) / 2;
    QPainterPath arc;
    const QRectF box(-mid, -mid, 2 * mid, 2 * mid);
    // Moving first keeps arcTo from adding a line from the centre to the arc's start.
    arc.arcMoveTo(box, -qRadiansToDegrees(a));
    arc.arcTo(box, -qRadiansToDegrees(a), -qRadiansToDegrees(sweep));
    canvas.strokePath(arc, strokePen(colorAt(selectionColor, 0.55), 0.75 * w, Qt::RoundCap));
    canvas.setPen(strokePen(opaque(selectionColor), w, Qt::RoundCap));
    canvas.drawLine(along(a + sweep, b), along(a + sweep, e));
}

// Marks a highlighted area. A running resize of this area wins over a drag preview, and that over
// the stored bounds. No circle is appended, so an area does not widen the group frame.
void renderArea(QPainter& canvas, const CanvasPaint& paint, const QString& id,
    const StrategyObject& object, const IndicatorPaints& paints)
{
    const FieldCanvasPainterInputs& in = paint.in;
    std::optional<QRectF> bounds;
    if (in.isResizingArea && in.resizeAreaId == id && in.resizePreviewBounds)
        bounds = in.resizePreviewBounds;
    else if (const QRectF* preview = in.dragAreaPreviews.find(id))
        bounds = *preview;
    else if (const Json* stored = ObjectProperties::member(object.properties(), "bounds"))
        bounds = rectOf(*stored);
    // Also reached when the stored bounds lack a number and rectOf gave nothing.
    if (!bounds)
        return;
    const double W = paint.canvasSize.width();
    const double H = paint.canvasSize.height();
    // Bounds are fractions of the canvas: a left of 0.25 on a width of 800 lies at 200.
    const QRectF r(
        bounds->left() * W, bounds->top() * H, bounds->width() * W, bounds->height() * H);
    QPainterPath rounded;
    rounded.addRoundedRect(r, 8, 8);
    canvas.fillPath(rounded, colorAt(selectionColor, 0.15));
    canvas.strokePath(rounded, paints.outline());
    // Corners get a white rim, while the middles of the sides below get plain dots of the same
    // radius.
    for (const QPointF corner : { r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight() })
        rimmedHandle(canvas, corner, paints);
    const QPointF c = r.center();
    for (const QPointF mid : { QPointF(c.x(), r.top()), QPointF(r.right(), c.y()),
             QPointF(c.x(), r.bottom()), QPointF(r.left(), c.y()) })
        fillCircle(canvas, mid, 4 * paints.s, opaque(selectionColor));
}

// Marks a polygon with a glow, an outline and a handle at its vertices. A drag preview replaces
// the stored vertices entirely: if it holds fewer than three usable points nothing is drawn, and
// the stored ones are not tried.
void renderPolygon(QPainter& canvas, const CanvasPaint& paint, const QString& id,
    const StrategyObject& object, const IndicatorPaints& paints, Circles& circles)
{
    std::vector<Position> vertices;
    if (const Json* preview = paint.in.dragPolygonPreviews.find(id))
        vertices = verticesOf(*preview);
    else if (const Json* stored = ObjectProperties::member(object.properties(), "vertices"))
        vertices = verticesOf(*stored);
    if (vertices.size() < 3)
        return;
    QPolygonF polygon;
    for (const Position& vertex : vertices)
        polygon << paint.toCanvas(vertex);
    QPainterPath path;
    path.addPolygon(polygon);
    // Joins the last vertex to the first, since adding a polygon to a path does not close it.
    path.closeSubpath();
    strokeGlow(canvas, path, paints);
    canvas.strokePath(path, paints.outline());
    for (const QPointF point : polygon)
        rimmedHandle(canvas, point, paints);
    const QRectF box = polygon.boundingRect();
    // Half the longer side is enough, because the group frame takes the square around the circle.
    // A box of 200 by 100 gives radius 100, whose square of 200 by 200 covers it.
    circles.emplace_back(box.center(), std::max(box.width(), box.height()) / 2);
}

// Marks a lining with a band across the canvas. "horizontal", also the default, runs over the full
// height at the object's x, as in the glow drawn during playback.
void renderLining(QPainter& canvas, const CanvasPaint& paint, const StrategyObject& object,
    const QPointF position, const IndicatorPaints& paints, Circles& circles)
{
    const double s = paints.s;
    const QString orientation = ObjectProperties::text(object.properties(), "orientation")
                                    .value_or(QStringLiteral("horizontal"));
    const QRectF band = orientation == QLatin1String("horizontal")
        ? QRectF(position.x() - 4 * s, 0, 8 * s, paint.canvasSize.height())
        : QRectF(0, position.y() - 4 * s, paint.canvasSize.width(), 8 * s);
    canvas.fillRect(band, colorAt(selectionColor, 0.15));
    canvas.setPen(paints.outline());
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(band);
    // The radius is half the band's length, so a lining in a multiple selection stretches the
    // group frame over that whole length of the canvas, and equally far crosswise.
    circles.emplace_back(band.center(), std::max(band.width(), band.height()) / 2);
}

// Marks a measure by its segment and end handles. The end is stored as an offset from the start,
// both in field coordinates, and missing offsets count as 0. The state passed in is the manager's.
void renderMeasure(QPainter& canvas, const CanvasPaint& paint, const QString& id,
    const StrategyObject& object, const ObjectState& state, const IndicatorPaints& paints,
    Circles& circles)
{
    const FieldCanvasPainterInputs& in = paint.in;
    const double s = paints.s;
    const JsonMap& properties = object.properties();
    Position start = state.position();
    QPointF offset(ObjectProperties::number(properties, "endDx").value_or(0.0),
        ObjectProperties::number(properties, "endDy").value_or(0.0));
    const QString mode
        = ObjectProperties::text(properties, "measureMode").value_or(QStringLiteral("segment"));
    const bool isEdited = in.measureDragId == id && in.measureDragOffset;
    // During an edit the dragged offset replaces the stored one. The start moves only if an anchor
    // is given, as when that end is the one being pulled.
    if (isEdited) {
        offset = *in.measureDragOffset;
        if (in.measureDragAnchor)
            start = Position(in.measureDragAnchor->x(), in.measureDragAnchor->y());
    }
    const Position end(start.x() + offset.x(), start.y() + offset.y());
    const QPointF a = paint.toCanvas(start);
    const QPointF b = paint.toCanvas(end);
    // While edited, the measure itself is painted here too, with its length in metres worked out
    // anew from the dragged ends. It comes before the glow and handles, so they lie on top.
    if (isEdited) {
        const QPointF delta = FieldMeasurement::deltaMeters(paint.configuration, start, end);
        double meters = std::hypot(delta.x(), delta.y());
        // A length that is not finite is passed on as 0, so the label does not receive NaN or
        // infinity.
        if (!std::isfinite(meters))
            meters = 0.0;
        MeasurePainter::paintMeasureShape(canvas, object.color(), b,
            ObjectProperties::text(properties, "labelText").value_or(QString()),
            ObjectProperties::text(properties, "lineStyle").value_or(QStringLiteral("solid")), mode,
            s, ObjectProperties::number(properties, "lineWidth").value_or(2.0), meters,
            paint.rotation(), a);
    }
    QPainterPath segment;
    segment.moveTo(a);
    segment.lineTo(b);
    strokeGlow(canvas, segment, paints);
    const double length = QLineF(a, b).length();
    // The circle is left out for a radius of half a canvas unit or less.
    if (mode == QLatin1String("radius") && length > 0.5) {
        QPainterPath circle;
        circle.addEllipse(a, length, length);
        strokeGlow(canvas, circle, paints);
    }
    for (const QPointF point : { a, b }) {
        fillCircle(canvas, point, 6 * s, opaque(selectionColor));
        // Here the rim follows the dot, so its full width of 1.5 times the scale shows, unlike in
        // rimmedHandle.
        strokeCircle(canvas, point, 6 * s, strokePen(opaque(white), 1.5 * s));
    }
    // Centred between the ends with half the length as radius, the circle passes through both of
    // them.
    circles.emplace_back((a + b) / 2, length / 2);
}

// Marks a text with a rounded frame around its laid-out block. The text is laid out again here, at
// the object scale and with 0.3 of the canvas width, because the frame needs its size. Empty text
// draws nothing and adds no circle.
void renderAnnotation(QPainter& canvas, const CanvasPaint& paint, const StrategyObject& object,
    QPointF position, const IndicatorPaints& paints, Circles& circles)
{
    const double s = paints.s;
    const QString text
        = ObjectProperties::text(object.properties(), "annotationText").value_or(QString());
    if (text.isEmpty())
        return;
    const TextBlockPtr block = TextBlock::layOut(text,
        TextStyle {
            .fontSize = 24 * s, .fontWeight = 600, .letterSpacing = 0.2 * s, .lineHeight = 1.15 },
        0.3 * paint.canvasSize.width());
    // Relative to the object's position, where the text block begins. A block 100 wide at scale 1
    // gives a frame from -9 to 109.
    const QRectF frame(
        QPointF(-9 * s, -9 * s), QPointF(block->width() + 9 * s, block->height() + 9 * s));
    {
        // The inner block ends the guard early. The circle below is worked out in canvas
        // coordinates and does not depend on the painter's transform.
        PainterStateGuard guard(canvas);
        canvas.translate(position);
        canvas.rotate(-qRadiansToDegrees(paint.rotation()));
        QPainterPath rounded;
        rounded.addRoundedRect(frame, 9 * s, 9 * s);
        canvas.fillPath(rounded, colorAt(selectionColor, 0.2));
        canvas.strokePath(rounded, paints.ring());
        for (const QPointF corner :
            { frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight() })
            fillCircle(canvas, corner, 5 * s, opaque(selectionColor));
    }
    // Repeats by hand the turn the painter made, to find where the frame's centre lies on the
    // canvas. With the view turned by a quarter, a centre of (50, 20) becomes (20, -50).
    const double r = -paint.rotation();
    const QPointF c = frame.center();
    const QPointF turned(
        c.x() * std::cos(r) - c.y() * std::sin(r), c.x() * std::sin(r) + c.y() * std::cos(r));
    circles.emplace_back(position + turned, std::max(frame.width(), frame.height()) / 2);
}

} // namespace

// Finds the box around the squares that enclose the circles and widens it by 10 canvas units. A
// single circle at (50, 50) with radius 20 covers 30 to 70 and gives 20 to 80. With no circles
// there is no frame.
std::optional<GroupSelectionGeometry> GroupSelectionGeometry::fromCircles(const Circles& circles)
{
    if (circles.empty())
        return std::nullopt;
    QRectF bounds;
    bool first = true;
    for (const auto& [center, radius] : circles) {
        const QRectF square(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
        // The first square sets the bounds. Starting from the default rectangle would pull the
        // point (0, 0) into the result.
        if (first) {
            bounds = square;
            first = false;
        } else {
            // QRectF::united skips empty rectangles; a zero-radius circle still counts.
            bounds = QRectF(QPointF(std::min(bounds.left(), square.left()),
                                std::min(bounds.top(), square.top())),
                QPointF(std::max(bounds.right(), square.right()),
                    std::max(bounds.bottom(), square.bottom())));
        }
    }
    return GroupSelectionGeometry { bounds.adjusted(-10, -10, 10, 10) };
}

QPainterPath dashPath(const QPainterPath& path, double dash, double gap)
{
    return DashWalker::dashedContours(path, { dash, gap });
}

namespace {

// The outline of a group of `size` at zoom `z`, with its top-left corner at the origin: its
// dashes as the pen would stroke them, to be filled. The last one is kept: a group dragged
// whole keeps its size on every repaint, and laying out and stroking the dashes is most of
// drawing them. UI thread, like the painters.
struct GroupOutline {
    QSizeF size; // the size it was laid out for
    double zoom = 0;
    QPainterPath outline;
};

// Returns the kept outline, laid out again only when size or zoom changed. The reference points to
// the static, so a later call may change what it shows. The pen is not compared: a caller that
// varied its width or cap at the same zoom would get the old shape.
const GroupOutline& groupOutline(QSizeF size, double z, const QPen& pen)
{
    static GroupOutline kept;
    // The bounds of circles moved together differ in their last bits from one repaint to the
    // next; a billionth of a unit changes no pixel.
    const auto same
        = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)); };
    // An empty outline marks the first call. The zoom is compared exactly, and the size within the
    // tolerance above.
    if (kept.outline.isEmpty() || !(kept.zoom == z) || !same(size.width(), kept.size.width())
        || !same(size.height(), kept.size.height())) {
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(QPointF(), size), 12 / z, 12 / z);
        // Lengths are divided by the zoom to stay constant on screen: at zoom 2 the dashes are 4
        // and the gaps 2.5 canvas units. The kept size is the one laid out, not the one asked for
        // later.
        kept = { size, z, QPainterPathStroker(pen).createStroke(dashPath(rounded, 8 / z, 5 / z)) };
    }
    return kept;
}

} // namespace

// Draws the dashed frame at the group's top-left corner. Two layers of reuse work together: the
// outline kept by groupOutline, and its painted image in the sprite cache.
void renderGroupSelection(
    QPainter& canvas, const CanvasPaint& paint, const GroupSelectionGeometry& group)
{
    const double z = paint.safeZoom();
    // Flat dash ends: a square end would lengthen each dash into its gaps by the line's width.
    const QPen pen = strokePen(colorAt(selectionColor, 0.9), 2 / z, Qt::FlatCap);
    const GroupOutline& outline = groupOutline(group.bounds.size(), z, pen);
    // A group dragged whole moves its outline unchanged: copied, not filled anew.
    const double reach = std::abs(pen.widthF()) + 1;
    // The box and the key use the kept size, not the group's. Sizes that differ in their last bits
    // would otherwise make a new key on each repaint and defeat the cache.
    SpriteCache::instance().draw(canvas, group.bounds.topLeft(),
        QRectF(-reach, -reach, outline.size.width() + 2 * reach, outline.size.height() + 2 * reach),
        SpriteCache::lookOf("group outline",
            { outline.size.width(), outline.size.height(), z,
                static_cast<double>(pen.color().rgba()) }),
        [&](QPainter& target) { target.fillPath(outline.outline, pen.brush()); });
}

// Draws the marks of the selected objects in selection order, then the frame around them if
// several are selected. Annotations and four types have their own helpers and skip the rest of the
// loop; other types get a ring around their live position. Ids without an object or state are
// passed over.
void renderSelectionIndicators(QPainter& canvas, const CanvasPaint& paint)
{
    const FieldCanvasPainterInputs& in = paint.in;
    if (paint.isSelectedEmpty())
        return;
    PainterStateGuard outer(canvas);
    const IndicatorPaints paints { in.globalObjectScale };
    const double s = in.globalObjectScale;
    // Counts the selected ids, including those skipped below, so two ids with one object left
    // still give the plain style and a group frame.
    const bool isMulti = in.selectedObjectIds->size() > 1;
    // Found once before the loop, since it depends on the selection as a whole.
    const std::optional<QString> lead = turnLead(paint);
    Circles circles;
    for (const QString& id : *in.selectedObjectIds) {
        const StrategyObject* object = paint.objectById(id);
        if (!object)
            continue;
        const auto state = paint.liveState(id);
        if (!state)
            continue;
        const QPointF position = paint.toCanvas(state->position());
        if (isAnnotation(*object)) {
            renderAnnotation(canvas, paint, *object, position, paints, circles);
            continue;
        }
        // Inside the switch, continue moves to the next selected id, while break goes on to the
        // ring below.
        switch (object->type()) {
        case StrategyObjectType::areaHighlight:
            renderArea(canvas, paint, id, *object, paints);
            continue;
        case StrategyObjectType::polygonAnnotation:
            renderPolygon(canvas, paint, id, *object, paints, circles);
            continue;
        case StrategyObjectType::lining:
            // Linings and measures use the manager's own state for their place, not the live state
            // that the ring below uses.
            if (const auto own = paint.managerState(id))
                renderLining(
                    canvas, paint, *object, paint.toCanvas(own->position()), paints, circles);
            continue;
        case StrategyObjectType::measure:
            if (const auto own = paint.managerState(id))
                renderMeasure(canvas, paint, id, *object, *own, paints, circles);
            continue;
        default:
            break;
        }
        // Declared outside the block because the pointer may refer into it until the end of this
        // pass.
        std::optional<ObjectGeometry> computed;
        const ObjectGeometry* geometry = nullptr;
        if (const auto own = paint.managerState(id)) {
            // Geometry already worked out for this repaint is preferred; it is computed here only
            // if the id is missing. Without a manager state the pointer stays null, and the code
            // below has to cope with that.
            if (paint.geometry)
                if (auto it = paint.geometry->constFind(id); it != paint.geometry->cend())
                    geometry = &*it;
            if (!geometry) {
                computed = paint.geometryFor(*object, *own);
                geometry = &*computed;
            }
        }
        const double base = geometry && geometry->visualRadius ? *geometry->visualRadius : 25 * s;
        const double z = paint.zoom();
        // The ring keeps a radius of at least 24 screen pixels. At scale 1 and zoom 0.5 the
        // fallback base gives 25 + 10 = 35, but 24 / 0.5 = 48 wins. A zoom that is not positive
        // must not be divided by, so 24 is used as it is.
        const double ringRadius = std::max(base + 10 * s, z > 0 ? 24 / z : 24.0);
        circles.emplace_back(position, ringRadius);

        // Ended after each pass, so the move and turn below do not add up from one object to the
        // next. The helpers called under it draw around the origin.
        PainterStateGuard guard(canvas);
        canvas.translate(position);
        canvas.rotate(-qRadiansToDegrees(paint.rotation()));
        // Several selected objects get a thin ring each; a single one gets the glow, the thicker
        // ring and four squares on it.
        if (isMulti) {
            strokeCircle(canvas, {}, ringRadius, paints.outline());
        } else {
            QPainterPath glow;
            glow.addEllipse(QPointF(), ringRadius + 5 * s, ringRadius + 5 * s);
            strokeGlow(canvas, glow, paints);
            strokeCircle(canvas, {}, ringRadius, paints.ring());
            const double side = 6 * s;
            for (const QPointF c : { QPointF(0, -ringRadius), QPointF(ringRadius, 0),
                     QPointF(0, ringRadius), QPointF(-ringRadius, 0) })
                canvas.fillRect(
                    QRectF(c.x() - side / 2, c.y() - side / 2, side, side), opaque(selectionColor));
        }
        // Independent of the handle: any ringed object whose starting direction is recorded gets a
        // trace, also in a multiple selection.
        if (in.turnStartFacings)
            if (const double* facing = in.turnStartFacings->find(id))
                renderTurnTrace(canvas, paint, *facing, ringRadius);
        // An empty lead equals no id, so then no handle is drawn.
        if (lead == id)
            renderRotationHandle(canvas, paint, id, geometry, ringRadius);
    }
    // Comes after the loop, when the circles are complete and the painter is back in canvas
    // coordinates.
    if (isMulti)
        if (const auto group = GroupSelectionGeometry::fromCircles(circles))
            renderGroupSelection(canvas, paint, *group);
}

// Draws the rectangle of a running box selection. Its ends are converted to screen coordinates, so
// the widths and radii here are not divided by the zoom.
void renderSelectionBox(QPainter& canvas, const CanvasPaint& paint)
{
    const FieldCanvasPainterInputs& in = paint.in;
    if (!in.isBoxSelecting || !in.boxSelectStart || !in.boxSelectEnd)
        return;
    PainterStateGuard guard(canvas);
    // A box may be dragged up or left, which gives negative sides. Normalizing turns a drag from
    // (200, 150) to (100, 50) into a square of 100 at (100, 50), and the size test below relies on
    // it.
    const QRectF rect
        = QRectF(paint.fieldToScreen(*in.boxSelectStart), paint.fieldToScreen(*in.boxSelectEnd))
              .normalized();
    canvas.fillRect(rect, colorAt(blue, 0.1));
    canvas.setPen(strokePen(colorAt(blue, 0.5), 2));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(rect);
    for (const QPointF corner :
        { rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight() })
        fillCircle(canvas, corner, 3, opaque(blue));
    // The label appears only when the box is wider than 100 and taller than 50, so it does not
    // cover a small one.
    if (rect.width() > 100 && rect.height() > 50) {
        const TextBlockPtr label = StrategyRenderer::getCachedTextPainter(
            0xFF1976D2, QStringLiteral("Drag to select"), 12, 500);
        const QPointF topLeft = rect.center() - QPointF(label->width() / 2, label->height() / 2);
        label->paintLineBackground(canvas, topLeft, colorAt(white, 0.8));
        label->paint(canvas, topLeft, opaque(0xFF1976D2));
    }
}

// Shows where an object can be hit: a faint fill for the tolerance, then a thin line for the shape
// proper. The kind of shape is found by casts, and one that matches none of them draws nothing.
void renderSelectionShape(
    QPainter& canvas, const CanvasPaint& paint, const ObjectGeometry& geometry, int64_t color)
{
    const SelectionShape* shape = geometry.selection.get();
    if (!shape)
        return;
    const QColor tolerance = colorAt(color, 0.15);
    const QPen core = strokePen(colorAt(color, 0.4), 1);
    // Rectangles and polygons would otherwise be filled with whatever brush the painter still
    // carries.
    canvas.setBrush(Qt::NoBrush);
    if (const auto* circle = dynamic_cast<const CircularSelection*>(shape)) {
        fillCircle(canvas, circle->center, circle->hitRadius, tolerance);
        strokeCircle(canvas, circle->center, circle->radius, core);
    } else if (const auto* rect = dynamic_cast<const RectangularSelection*>(shape)) {
        PainterStateGuard guard(canvas);
        // Both rectangles are given relative to the origin, which is also the point they turn
        // around when they follow the view.
        canvas.translate(rect->origin);
        if (rect->followsViewRotation)
            canvas.rotate(-qRadiansToDegrees(paint.rotation()));
        canvas.fillRect(rect->hitRect, tolerance);
        canvas.setPen(core);
        canvas.drawRect(rect->rect);
    } else if (const auto* polygon = dynamic_cast<const PolygonSelection*>(shape)) {
        // The tolerance of a polygon is a rectangle, so the fill can reach well beyond the outline
        // drawn over it.
        canvas.fillRect(polygon->hitBounds, tolerance);
        QPolygonF outline;
        for (const QPointF vertex : polygon->vertices)
            outline << vertex;
        canvas.setPen(core);
        canvas.drawPolygon(outline);
    } else if (const auto* segment = dynamic_cast<const SegmentSelection*>(shape)) {
        // A pen covers half its width on either side, so twice the tolerance marks the full
        // distance: 6 gives a pen of 12. The round caps carry it around the ends as well.
        const QPen wide = strokePen(tolerance, 2 * segment->outerTolerance, Qt::RoundCap);
        canvas.setPen(wide);
        canvas.drawLine(segment->start, segment->end);
        canvas.setPen(core);
        canvas.drawLine(segment->start, segment->end);
        // A radius measure can be hit on its circle too, so the same wide and thin strokes are
        // repeated around the start.
        if (segment->isRadius) {
            const double radius = QLineF(segment->start, segment->end).length();
            strokeCircle(canvas, segment->start, radius, wide);
            strokeCircle(canvas, segment->start, radius, core);
        }
    }
}

// Draws the hit shapes of all objects that have a manager state, selected or not, with a colour
// per group of types. Geometry is computed anew here for each of them.
void renderSelectionAreas(QPainter& canvas, const CanvasPaint& paint)
{
    PainterStateGuard guard(canvas);
    for (const StrategyObject& object : paint.objects()) {
        const auto state = paint.managerState(object.id());
        if (!state)
            continue;
        // Grey stands for the types not listed below, such as linings and measures.
        int64_t color = 0xFF9E9E9E;
        switch (object.type()) {
        case StrategyObjectType::player:
            color = 0xFF2196F3;
            break;
        case StrategyObjectType::ball:
            color = 0xFF9C27B0;
            break;
        case StrategyObjectType::drawing:
            color = 0xFFFFEB3B;
            break;
        case StrategyObjectType::annotation:
            color = 0xFF4CAF50;
            break;
        case StrategyObjectType::marker:
        case StrategyObjectType::cone:
        case StrategyObjectType::tacklingBag:
        case StrategyObjectType::triangleCone:
            color = 0xFFFF9800;
            break;
        case StrategyObjectType::areaHighlight:
            color = 0xFF00BCD4;
            break;
        default:
            break;
        }
        renderSelectionShape(canvas, paint, paint.geometryFor(object, *state), color);
    }
}

} // namespace velmora::CanvasLayers
