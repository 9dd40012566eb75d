/*
 * Turns a placed object's properties and state into a line across the whole canvas, or a labelled
 * segment or radius. Both render functions read the same line properties, scale the state's
 * position by the canvas size and end up in drawMeasureLine, which picks solid or dashed. The
 * larger shapes, a lining's line and a radius circle, go through the shared LayerCache under keys
 * that leave out the position. Labels are turned against the view's rotation, and room for them is
 * reckoned from the text's diagonal so that it suits every angle.
 */
#include "presentation/painters/measure_painter.h"

#include "domain/editor/object_properties.h"
#include "domain/editor/text_block.h"
#include "presentation/painting/dash_walker.h"
#include "presentation/painting/field_measurement.h"
#include "presentation/painting/label_plate.h"
#include "presentation/painting/layer_cache.h"
#include "presentation/painting/measure_format.h"
#include "presentation/painting/text_painter_cache.h"

#include "activities/core/argb_color.h"
#include "core/text.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace velmora::MeasurePainter {

namespace {

constexpr double degreesPerRadian = 180 / std::numbers::pi;

CachedText measureLabel(int64_t ink, const QString& text, double scale)
{
    return TextPainterCache::instance().text(ink, text, 24 * scale, 600, 0.2 * scale, 1.15);
}

// Leaves `gap` free on both sides of `mid` for the label, provided each remaining half is longer
// than 8 * scale; a shorter line is drawn whole, beneath the label. With a gap of 29 at scale 1
// the limit is 74, so a line of 100 becomes two pieces of 21. The division by the length is
// reached only past that limit.
void drawGappedLine(QPainter& canvas, QPointF a, QPointF b, QPointF mid, double gap,
    const QPen& pen, const QString& style, double scale)
{
    const double length = QLineF(a, b).length();
    if (length > 2 * gap + 16 * scale) {
        const QPointF u = (b - a) / length;
        drawMeasureLine(canvas, a, mid - u * gap, pen, style, scale);
        drawMeasureLine(canvas, mid + u * gap, b, pen, style, scale);
    } else {
        drawMeasureLine(canvas, a, b, pen, style, scale);
    }
}

// Draws the same label twice, beyond both ends of the line: the spots lie outside the canvas
// rectangle, before its top or left side and past its bottom or right one.
void renderLiningLabel(QPainter& canvas, int64_t ink, const QString& label, QPointF end,
    QPointF start, bool horizontal, double scale, double viewRotation)
{
    const CachedText text = TextPainterCache::instance().text(
        ink, QStringLiteral(" ") + label + QStringLiteral(" "), 11 * scale, 600);
    const TextBlockPtr& block = text.block;
    // Half the diagonal is the furthest any corner gets from the text's centre, so at every
    // rotation the label stays at least 4 * scale away from the line's end.
    const double inset = 4 * scale
        + std::sqrt(block->width() * block->width() + block->height() * block->height()) / 2;
    QColor background = argbColor(ink);
    background.setAlphaF(0.7f);
    const QPointF spots[2] = { horizontal ? QPointF(start.x(), start.y() - inset)
                                          : QPointF(start.x() - inset, start.y()),
        horizontal ? QPointF(end.x(), end.y() + inset) : QPointF(end.x() + inset, end.y()) };
    for (const QPointF& spot : spots) {
        canvas.save();
        canvas.translate(spot);
        // The view's angle is in radians while QPainter::rotate takes degrees; the negative turn
        // cancels the view's own, about the spot as origin, which is why the text is placed by its
        // centre.
        canvas.rotate(-viewRotation * degreesPerRadian);
        const QPointF topLeft(-block->width() / 2, -block->height() / 2);
        paintCachedText(
            canvas, text, topLeft, Qt::white, TextFinish { .lineBackground = background });
        canvas.restore();
    }
}

} // namespace

LineProps lineProps(const StrategyObject& object)
{
    const JsonMap& p = object.properties();
    return { ObjectProperties::text(p, "lineStyle").value_or(QStringLiteral("solid")),
        ObjectProperties::number(p, "lineWidth").value_or(2.0),
        ObjectProperties::text(p, "labelText").value_or(QString()) };
}

void drawMeasureLine(QPainter& canvas, QPointF from, QPointF to, const QPen& pen,
    const QString& lineStyle, double scale)
{
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
    if (lineStyle == QLatin1String("dashed") || lineStyle == QLatin1String("dotted")) {
        const bool dashed = lineStyle == QLatin1String("dashed");
        // At scale 2 a dashed line has dashes of 24 and spaces of 16, a dotted one 6 and 12.
        const double on = (dashed ? 12 : 3) * scale;
        const double off = (dashed ? 8 : 6) * scale;
        // Written as a negated comparison so that a NaN length leaves here along with a zero one,
        // before the dash walker is asked to step along it.
        if (!(QLineF(from, to).length() > 0))
            return;
        canvas.drawPath(DashWalker::dashed(QPolygonF { from, to }, { on, off }));
        return;
    }
    canvas.drawLine(from, to);
}

QString measureLabelString(const QString& label, double lengthMeters)
{
    const QString length = formatMetersLabel(lengthMeters);
    const QString trimmed = trimText(label);
    return trimmed.isEmpty() ? length : trimmed + QStringLiteral(" · ") + length;
}

void renderLining(QPainter& canvas, QSizeF canvasSize, const StrategyObject& object,
    const ObjectState& state, double scale, double viewRotation)
{
    const LineProps props = lineProps(object);
    // "horizontal", also the default, gives a line of constant x running from top to bottom; any
    // other value gives one of constant y from left to right.
    const bool horizontal = ObjectProperties::text(object.properties(), "orientation")
                                .value_or(QStringLiteral("horizontal"))
        == QLatin1String("horizontal");
    const double W = canvasSize.width();
    const double H = canvasSize.height();
    const Position& p = state.position();
    const QPointF start = horizontal ? QPointF(p.x() * W, 0) : QPointF(0, p.y() * H);
    const QPointF end = horizontal ? QPointF(p.x() * W, H) : QPointF(W, p.y() * H);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    // A lining spans the field: its dashes are kept as pixels, drawn from its own start so that
    // a lining that moves (every playback step) reuses them instead of keeping one per place.
    const QPen pen(argbColor(object.color()), props.lineWidth * scale, Qt::SolidLine, Qt::FlatCap);
    const QPointF span = end - start;
    // The key has to hold whatever the drawing callback's result depends on: colour, style, span,
    // pen width and scale. A new input to the callback needs adding here, or stale pixels would be
    // shown for it.
    QByteArray key("lining");
    appendKey(key, object.color());
    appendKey(key, props.lineStyle);
    for (const double v : { span.x(), span.y(), pen.widthF(), scale })
        appendKey(key, v);
    // The span has no extent in one direction, so without this margin its rectangle would be
    // empty; it also takes in the pen's width and the soft edge.
    const double reach = std::abs(pen.widthF()) + 2;
    canvas.save();
    canvas.translate(start);
    LayerCache::instance().paint(canvas, key,
        QRectF(QPointF(0, 0), span).normalized().adjusted(-reach, -reach, reach, reach),
        [&](QPainter& painter) {
            drawMeasureLine(painter, QPointF(0, 0), span, pen, props.lineStyle, scale);
        });
    canvas.restore();
    if (!props.label.isEmpty())
        renderLiningLabel(
            canvas, object.color(), props.label, end, start, horizontal, scale, viewRotation);
    canvas.restore();
}

void renderMeasure(QPainter& canvas, QSizeF canvasSize, const FieldConfiguration& configuration,
    const StrategyObject& object, const ObjectState& state, double scale, double viewRotation)
{
    const LineProps props = lineProps(object);
    const JsonMap& p = object.properties();
    const Position start = state.position();
    // The end is stored as an offset from the start, in the same fractions of the canvas, so it
    // follows when the start moves. Missing offsets give a measure of no length.
    const Position end(start.x() + ObjectProperties::number(p, "endDx").value_or(0.0),
        start.y() + ObjectProperties::number(p, "endDy").value_or(0.0));
    // Measured on the field positions rather than on pixels, so the figure shown does not change
    // with the canvas size.
    const double meters = FieldMeasurement::distanceMeters(configuration, start, end);
    const QString mode
        = ObjectProperties::text(p, "measureMode").value_or(QStringLiteral("segment"));
    const double W = canvasSize.width();
    const double H = canvasSize.height();
    paintMeasureShape(canvas, object.color(), QPointF(end.x() * W, end.y() * H), props.label,
        props.lineStyle, mode, scale, props.lineWidth, meters, viewRotation,
        QPointF(start.x() * W, start.y() * H));
}

// `end` comes well before `start` here, and both are points: swapping them compiles, but in radius
// mode moves the circle and dot to the other end.
void paintMeasureShape(QPainter& canvas, int64_t ink, QPointF end, const QString& labelText,
    const QString& lineStyle, const QString& measureMode, double scale, double lineWidth,
    double lengthMeters, double viewRotation, QPointF start)
{
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    const QColor color = argbColor(ink);
    const QPen pen(color, lineWidth * scale, Qt::SolidLine, Qt::RoundCap);
    const CachedText label = measureLabel(ink, measureLabelString(labelText, lengthMeters), scale);
    const TextBlockPtr& text = label.block;
    // A text of 40 by 30 has a diagonal of 50, so at scale 1 the gap is 25 + 4 = 29.
    const double gap
        = std::sqrt(text->width() * text->width() + text->height() * text->height()) / 2
        + 4 * scale;
    const QPointF mid = (start + end) / 2;
    const double length = QLineF(start, end).length();
    if (measureMode == QLatin1String("radius")) {
        if (length > 0.5) {
            // Drawn about its centre: a circle keeps its pixels wherever the measure moves.
            canvas.save();
            canvas.translate(start);
            QByteArray key("radius");
            // The line style is not part of the key because the circle is dashed 10/7 whatever
            // style the radius line has.
            appendKey(key, static_cast<int64_t>(color.rgba()));
            for (const double v : { length, scale, pen.widthF() })
                appendKey(key, v);
            const double reach = length + pen.widthF() + 2;
            LayerCache::instance().paint(
                canvas, key, QRectF(-reach, -reach, 2 * reach, 2 * reach), [&](QPainter& p) {
                    p.setPen(pen);
                    p.setBrush(Qt::NoBrush);
                    p.drawPath(
                        DashWalker::dashedCircle(QPointF(0, 0), length, 10 * scale, 7 * scale));
                });
            canvas.restore();
        }
        drawGappedLine(canvas, start, end, mid, gap, pen, lineStyle, scale);
        // The dot stands a little wider than the line but never has a radius under 2: width 2
        // gives 3.5 at scale 1, and at scale 0.5 the 1.75 is raised to 2.
        const double dot = std::max(lineWidth * scale + 1.5 * scale, 2.0);
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(color);
        canvas.drawEllipse(start, dot, dot);
    } else {
        drawGappedLine(canvas, start, end, mid, gap, pen, lineStyle, scale);
        // Without a length there is no direction to set the end ticks across, and the division
        // below would be by zero.
        if (length > 0.001) {
            const QPointF d = end - start;
            // The segment's direction turned a quarter and set to 6 * scale: from (0, 0) to (100,
            // 0) at scale 1 it is (0, 6), making ticks 12 long.
            const QPointF n = QPointF(-d.y(), d.x()) / length * (6 * scale);
            canvas.setPen(pen);
            canvas.drawLine(start - n, start + n);
            canvas.drawLine(end - n, end + n);
        }
    }
    // The label comes last, over the line, and moves the origin to the midpoint; anything drawn in
    // canvas coordinates must come before this or after the restore.
    canvas.translate(mid);
    canvas.rotate(-viewRotation * degreesPerRadian);
    const QPointF topLeft(-text->width() / 2, -text->height() / 2);
    paintCachedText(canvas, label, topLeft, color,
        TextFinish { .halo = argbColor(LabelPlates::plateColor(LabelPlates::forInk(ink))),
            .haloWidth = 3.5 * scale });
    canvas.restore();
}

} // namespace velmora::MeasurePainter
