#include "presentation/painting/painted_reach_parts.h"

#include "domain/editor/object_properties.h"
#include "domain/editor/text_block.h"
#include "presentation/painters/drawing_painter.h"
#include "presentation/painters/label_painter.h"
#include "presentation/painters/measure_painter.h"
#include "presentation/painters/zone_painter.h"
#include "presentation/painting/field_measurement.h"
#include "presentation/painting/text_painter_cache.h"

#include "domain/animation/trajectory_math.h"

#include "core/json.h"
#include "core/lru_cache.h"
#include "core/numbers.h"
#include "core/text.h"

#include <QLineF>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace velmora::PaintedReach {

namespace {

// The view a shape is painted under, as far as its reach depends on it.
struct View {
    explicit View(const PaintReachContext& context)
        : pixel(1 / context.zoom)
        , turnCos(std::cos(-context.viewRotation))
        , turnSin(std::sin(-context.viewRotation))
        , rotation(context.viewRotation)
        , scale(context.objectScale)
        , size(context.canvasSize)
    {
    }

    double pixel; // one device pixel in canvas units
    // Texts and labels are turned back by the view's rotation to stay upright on screen.
    double turnCos;
    double turnSin;
    double rotation;
    double scale;
    QSizeF size;

    QPointF onCanvas(double x, double y) const { return { x * size.width(), y * size.height() }; }

    // How far a stroke reaches from its path: half its width, and a pen thinner than a device
    // pixel is drawn one device pixel wide.
    double penReach(double width) const { return std::max(std::abs(width) / 2, 0.5 * pixel); }
};

// A box grown by every part of a paint, in canvas coordinates.
class ShapeExtent {
public:
    void add(QPointF p, double pad)
    {
        m_left = std::min(m_left, p.x() - pad);
        m_top = std::min(m_top, p.y() - pad);
        m_right = std::max(m_right, p.x() + pad);
        m_bottom = std::max(m_bottom, p.y() + pad);
    }

    void add(const QRectF& r, double pad)
    {
        add(r.topLeft(), pad);
        add(r.bottomRight(), pad);
    }

    // `local` in a frame turned to stay upright on screen about `origin`.
    void addTurned(const View& view, QPointF origin, const QRectF& local)
    {
        const double c = view.turnCos, s = view.turnSin;
        const QPointF m = local.center();
        const QPointF centre(
            origin.x() + c * m.x() - s * m.y(), origin.y() + s * m.x() + c * m.y());
        const double w = local.width() / 2, h = local.height() / 2;
        const double dx = std::abs(c) * w + std::abs(s) * h;
        const double dy = std::abs(s) * w + std::abs(c) * h;
        add(QRectF(centre - QPointF(dx, dy), centre + QPointF(dx, dy)), 0);
    }

    // Every part widened by one device pixel: the layer cache rounds a drawing's sub-pixel
    // phase and copies whole pixels. None when a part is not finite.
    std::optional<QRectF> rect(const View& view) const
    {
        if (m_left > m_right)
            return QRectF();
        const QRectF r(QPointF(m_left - view.pixel, m_top - view.pixel),
            QPointF(m_right + view.pixel, m_bottom + view.pixel));
        if (!std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.width())
            || !std::isfinite(r.height()))
            return std::nullopt;
        return r;
    }

private:
    double m_left = std::numeric_limits<double>::infinity();
    double m_top = std::numeric_limits<double>::infinity();
    double m_right = -std::numeric_limits<double>::infinity();
    double m_bottom = -std::numeric_limits<double>::infinity();
};

// What a reach needs of a laid-out text, relative to its top-left corner.
struct TextInk {
    QSizeF size;
    QRectF glyphs; // the glyph outlines' box; null without glyphs
    QRectF lines; // the line boxes together
};

enum class TextRole { annotation, zoneLabel, liningLabel, measureLabel };

// The inputs of one painter's layout of a text.
struct TextKey {
    TextRole role;
    QString text;
    double a = 0, b = 0, c = 0;
    QLocale locale = QLocale::c(); // a measure's length is written in it

    bool operator==(const TextKey&) const = default;
};

size_t qHash(const TextKey& key, size_t seed = 0)
{
    return qHashMulti(seed, static_cast<int>(key.role), key.text, key.a, key.b, key.c);
}

// The inks of the texts measured so far, under the inputs of their layouts.
LruCache<TextKey, TextInk>& keptInks()
{
    static LruCache<TextKey, TextInk> kept(1024);
    return kept;
}

// The ink of the text the painter lays out for `key`, measured once per key: the layout comes
// from the painters' text cache, whose key is built from every input as text, which costs more
// than all the rest of a reach.
template<typename LayOut> TextInk inkOf(const TextKey& key, LayOut&& layOut)
{
    LruCache<TextKey, TextInk>& kept = keptInks();
    if (const TextInk* found = kept.find(key))
        return *found;
    const TextBlockPtr block = layOut();
    TextInk ink { block->size(), block->glyphBounds(), QRectF() };
    for (const QRectF& line : block->lineRects())
        ink.lines = ink.lines.united(line);
    return kept.insert(key, ink);
}

// The ink of a text with its top-left corner at `topLeft`: its glyph outlines (the rasterised
// glyphs may stray a device pixel from them) and, when `boxes`, its line boxes.
QRectF textInk(const View& view, const TextInk& text, QPointF topLeft, bool boxes)
{
    QRectF ink;
    if (!text.glyphs.isNull())
        ink = text.glyphs.translated(topLeft).adjusted(
            -view.pixel, -view.pixel, view.pixel, view.pixel);
    if (boxes && !text.lines.isNull())
        ink = ink.united(text.lines.translated(topLeft));
    return ink;
}

// Where a text of `size` centred on the origin has its top-left corner.
QPointF centred(QSizeF size)
{
    return QPointF(-size.width() / 2, -size.height() / 2);
}

void addDrawing(ShapeExtent& extent, const View& view, const StrategyObject& object)
{
    const JsonMap& p = object.properties();
    const std::vector<Position> points = ObjectProperties::points(p, "points");
    if (points.empty())
        return;
    const double width = ObjectProperties::number(p, "strokeWidth").value_or(2.0);
    const bool smooth = ObjectProperties::text(p, "pathKind") == QStringLiteral("catmullRom")
        && points.size() >= 3;
    // Round caps and joins: the stroke stays within half its width of the drawn points.
    const double pen = view.penReach(width);
    for (const Position& point :
        smooth ? trajectory_math::sampleCatmullRomPolyline(points, 12) : points)
        extent.add(view.onCanvas(point.x(), point.y()), pen);
    const bool arrow = ObjectProperties::text(p, "drawingType").value_or(QStringLiteral("freehand"))
            == QLatin1String("arrow")
        && points.size() >= 2;
    if (!arrow)
        return;
    const QPointF tip = view.onCanvas(points.back().x(), points.back().y());
    const Position& b = points[points.size() - 2];
    const QPointF before = view.onCanvas(b.x(), b.y());
    const double alpha = std::atan2(tip.y() - before.y(), tip.x() - before.x());
    const double length = DrawingPainter::arrowHeadLength(width);
    const double phi = DrawingPainter::arrowHeadHalfAngle(width);
    for (const double side : { -phi, phi })
        extent.add(tip - QPointF(std::cos(alpha + side), std::sin(alpha + side)) * length, pen);
}

// The text's plate with its rim and soft shadow, as LabelPainter::renderText draws it.
void addAnnotation(
    ShapeExtent& extent, const View& view, const StrategyObject& object, const ObjectState& state)
{
    const double s = view.scale;
    const int64_t ink = object.color();
    const QString text
        = ObjectProperties::text(object.properties(), "annotationText").value_or(QString());
    const double maxWidth = 0.3 * view.size.width();
    const TextInk block = inkOf({ TextRole::annotation, text, s, maxWidth }, [&] {
        return TextPainterCache::instance().get(ink, text, 24 * s, 600, 0.2 * s, 1.15, maxWidth);
    });
    const double p = 6 * s;
    const QRectF plate
        = QRectF(QPointF(-p, -p), QPointF(block.size.width() + p, block.size.height() + p));
    // The rim: a pen of 1.5.
    QRectF local = plate.normalized().adjusted(-0.75, -0.75, 0.75, 0.75);
    // The shadow is blurred (sigma 1.5) into an image 3 sigmas and a unit wider than the plate
    // moved down by 1.5, its size rounded up to whole pixels of the blur's own scale: at least
    // the zoom an eighth of an octave down, at most 16, and at most 2048 pixels a side.
    const QRectF shadow = plate.normalized().translated(0, 1.5).adjusted(-5.5, -5.5, 5.5, 5.5);
    const double side = std::max(shadow.width(), shadow.height());
    const double blurScale = std::min(std::min(std::exp2(-0.125) / view.pixel, 16.0),
        side > 0 ? 2048 / side : std::numeric_limits<double>::infinity());
    local = local.united(shadow.adjusted(0, 0, 1 / blurScale, 1 / blurScale));
    local = local.united(textInk(view, block, QPointF(0, 0), false));
    const Position& anchor = state.position();
    extent.addTurned(view, view.onCanvas(anchor.x(), anchor.y()), local);
}

// A zone's centred label on its plate (no rim, no shadow), as LabelPainter lays it out.
void addCentredLabel(ShapeExtent& extent, const View& view, const QString& text, int64_t ink,
    double boxHeight, double boxWidth, QPointF centre)
{
    if (trimText(text).isEmpty())
        return;
    const double m = euclideanMod(view.rotation, std::numbers::pi);
    if (m > std::numbers::pi / 4 && m < 3 * std::numbers::pi / 4)
        std::swap(boxHeight, boxWidth);
    const TextInk block
        = inkOf({ TextRole::zoneLabel, text, boxHeight, boxWidth, view.scale }, [&] {
              return LabelPainter::layoutCenteredLabel(text, ink, boxHeight, view.scale, boxWidth);
          });
    const double pad = 4 * view.scale;
    const double w = block.size.width();
    const double h = block.size.height();
    const QPointF topLeft = centred(block.size);
    const QRectF plate
        = QRectF(QPointF(-w / 2 - pad, -h / 2 - pad), QPointF(w / 2 + pad, h / 2 + pad));
    extent.addTurned(view, centre, plate.normalized().united(textInk(view, block, topLeft, false)));
}

struct ZoneLook {
    int64_t ink;
    double strokeWidth;
    QString label;
};

ZoneLook zoneLook(const StrategyObject& object)
{
    const JsonMap& p = object.properties();
    return { ObjectProperties::color(p, "strokeColor").value_or(object.color()),
        ObjectProperties::number(p, "strokeWidth").value_or(2.0),
        ObjectProperties::text(p, "labelText").value_or(QString()) };
}

void addAreaHighlight(ShapeExtent& extent, const View& view, const StrategyObject& object)
{
    const Json* bounds = ObjectProperties::member(object.properties(), "bounds");
    if (!bounds || !bounds->is_object())
        return;
    const double left = ObjectProperties::number(*bounds, "left").value_or(0.0);
    const double top = ObjectProperties::number(*bounds, "top").value_or(0.0);
    const double width = ObjectProperties::number(*bounds, "width").value_or(0.1);
    const double height = ObjectProperties::number(*bounds, "height").value_or(0.1);
    const QRectF rect(view.onCanvas(left, top), view.onCanvas(left + width, top + height));
    const ZoneLook look = zoneLook(object);
    // Fill and hatching stay inside the rounded rectangle; its outline reaches half its pen.
    extent.add(rect.normalized(), view.penReach(look.strokeWidth * view.scale));
    addCentredLabel(extent, view, look.label, look.ink, height * view.size.height(),
        width * view.size.width(), rect.center());
}

void addPolygon(ShapeExtent& extent, const View& view, const StrategyObject& object)
{
    const Json* vertices = ObjectProperties::member(object.properties(), "vertices");
    if (!vertices || !vertices->is_array() || vertices->size() < 3)
        return;
    QPolygonF points;
    for (const Json& v : *vertices) {
        const std::optional<double> x = ObjectProperties::number(v, "x");
        const std::optional<double> y = ObjectProperties::number(v, "y");
        if (x && y)
            points.append(view.onCanvas(*x, *y));
    }
    if (points.size() < 3)
        return;
    const ZoneLook look = zoneLook(object);
    // The outline's corners are its edges' ends moved half the pen across them, and the tip of
    // each miter the outline pen keeps (the others are bevelled); a sharp tip's smoothing may
    // touch the pixel beyond it.
    const double pen = view.penReach(look.strokeWidth * view.scale);
    const qsizetype n = points.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = points[i];
        const QPointF b = points[(i + 1) % n];
        const double length = QLineF(a, b).length();
        if (!(length > 0)) {
            extent.add(a, pen);
            continue;
        }
        const QPointF across = QPointF(a.y() - b.y(), b.x() - a.x()) * (pen / length);
        for (const QPointF& corner : { a + across, a - across, b + across, b - across })
            extent.add(corner, 0);
        const QPointF c = points[(i + 2) % n];
        const double next = QLineF(b, c).length();
        if (!(next > 0))
            continue;
        const QPointF in = (b - a) / length;
        const QPointF out = (c - b) / next;
        const double halfSine = std::sqrt(std::max(0.0, (1 + QPointF::dotProduct(in, out)) / 2));
        const QPointF outward = in - out;
        const double outwardLength = std::hypot(outward.x(), outward.y());
        if (halfSine * ZonePainter::outlineMiterLimit >= 1 && outwardLength > 0)
            extent.add(b + outward * (pen / halfSine / outwardLength), 0.5 * view.pixel);
    }
    const QRectF box = points.boundingRect();
    QPointF mean(0, 0);
    for (const QPointF& p : points)
        mean += p;
    mean /= static_cast<double>(points.size());
    addCentredLabel(extent, view, look.label, look.ink, box.height(), box.width(), mean);
}

void addLining(
    ShapeExtent& extent, const View& view, const StrategyObject& object, const ObjectState& state)
{
    const MeasurePainter::LineProps look = MeasurePainter::lineProps(object);
    const bool horizontal = ObjectProperties::text(object.properties(), "orientation")
                                .value_or(QStringLiteral("horizontal"))
        == QLatin1String("horizontal");
    const Position& p = state.position();
    const QPointF start = horizontal ? view.onCanvas(p.x(), 0) : view.onCanvas(0, p.y());
    const QPointF end = horizontal ? view.onCanvas(p.x(), 1) : view.onCanvas(1, p.y());
    // Flat caps: across the field and no further, half the pen to each side.
    const double pen = view.penReach(look.lineWidth * view.scale);
    extent.add(QRectF(start, end)
                   .normalized()
                   .adjusted(horizontal ? -pen : 0, horizontal ? 0 : -pen, horizontal ? pen : 0,
                       horizontal ? 0 : pen),
        0);
    if (look.label.isEmpty())
        return;
    const TextInk block = inkOf({ TextRole::liningLabel, look.label, view.scale }, [&] {
        return TextPainterCache::instance().get(object.color(),
            QStringLiteral(" ") + look.label + QStringLiteral(" "), 11 * view.scale, 600);
    });
    const double w = block.size.width(), h = block.size.height();
    const double inset = 4 * view.scale + std::sqrt(w * w + h * h) / 2;
    const QRectF ink = textInk(view, block, centred(block.size), true);
    extent.addTurned(view,
        horizontal ? QPointF(start.x(), start.y() - inset) : QPointF(start.x() - inset, start.y()),
        ink);
    extent.addTurned(view,
        horizontal ? QPointF(end.x(), end.y() + inset) : QPointF(end.x() + inset, end.y()), ink);
}

void addMeasure(ShapeExtent& extent, const View& view, const PaintReachContext& context,
    const StrategyObject& object, const ObjectState& state)
{
    const MeasurePainter::LineProps look = MeasurePainter::lineProps(object);
    const JsonMap& p = object.properties();
    const Position from = state.position();
    const Position to(from.x() + ObjectProperties::number(p, "endDx").value_or(0.0),
        from.y() + ObjectProperties::number(p, "endDy").value_or(0.0));
    const double s = view.scale;
    const QPointF start = view.onCanvas(from.x(), from.y());
    const QPointF end = view.onCanvas(to.x(), to.y());
    const double length = QLineF(start, end).length();
    // The line (gapped about its label) and its round caps.
    const double pen = view.penReach(look.lineWidth * s);
    extent.add(start, pen);
    extent.add(end, pen);
    if (ObjectProperties::text(p, "measureMode") == QStringLiteral("radius")) {
        if (length > 0.5)
            extent.add(start, length + pen);
        const double dot = std::max(look.lineWidth * s + 1.5 * s, 2.0);
        extent.add(start, std::abs(dot));
    } else if (length > 0.001) {
        // The ticks across both ends.
        const QPointF d = end - start;
        const QPointF n = QPointF(-d.y(), d.x()) / length * (6 * s);
        for (const QPointF& at : { start - n, start + n, end - n, end + n })
            extent.add(at, pen);
    }
    const double meters = FieldMeasurement::distanceMeters(context.configuration, from, to);
    const TextInk block = inkOf(
        { TextRole::measureLabel, look.label, meters, s, 0, QLocale() }, [&] {
            return TextPainterCache::instance().get(object.color(),
                MeasurePainter::measureLabelString(look.label, meters), 24 * s, 600, 0.2 * s, 1.15);
        });
    // Glyphs only, stroked with a halo of 3.5.
    const double halo = 3.5 * std::abs(s) / 2;
    const QRectF ink = textInk(view, block, centred(block.size), false);
    if (!ink.isNull())
        extent.addTurned(view, (start + end) / 2, ink.adjusted(-halo, -halo, halo, halo));
}

} // namespace

std::optional<QRectF> ofShape(
    const PaintReachContext& context, const StrategyObject& object, const ObjectState& state)
{
    for (const double v : { context.zoom, context.viewRotation, context.objectScale,
             context.canvasSize.width(), context.canvasSize.height() })
        if (!std::isfinite(v))
            return std::nullopt;
    if (!(context.zoom > 0))
        return std::nullopt;
    const View view(context);
    ShapeExtent extent;
    switch (object.type()) {
    case StrategyObjectType::drawing:
        addDrawing(extent, view, object);
        break;
    case StrategyObjectType::annotation:
        addAnnotation(extent, view, object, state);
        break;
    case StrategyObjectType::areaHighlight:
        addAreaHighlight(extent, view, object);
        break;
    case StrategyObjectType::polygonAnnotation:
        addPolygon(extent, view, object);
        break;
    case StrategyObjectType::lining:
        addLining(extent, view, object, state);
        break;
    case StrategyObjectType::measure:
        addMeasure(extent, view, context, object, state);
        break;
    default:
        return std::nullopt;
    }
    return extent.rect(view);
}

} // namespace velmora::PaintedReach
