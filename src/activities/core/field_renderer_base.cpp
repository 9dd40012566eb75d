/*
 * Turns a field configuration into paint through drawing operations that sport renderers call,
 * with colours and optional settings read from that configuration. Axis-aligned lines, stripes and
 * the plain part of the background go through fillRectAntialiased, which writes device pixels
 * itself when plainImageDevice accepts the painter and otherwise leaves the fill to QPainter. The
 * setting readers share findProperty, which decides what counts as unset, and report a value of
 * another kind through wrongKind. Drawing a line, outline, arc or circle can leave its pen, brush
 * and render hint on the painter, so a caller that needs the old state holds a PainterStateGuard
 * around them.
 */
#include "activities/core/field_renderer_base.h"

#include "activities/core/argb_color.h"

#include "core/json.h"
#include "core/platform_errors.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

constexpr double radiansToDegrees = 180.0 / std::numbers::pi;

QPen markingPen(const QColor& color, double width, Qt::PenCapStyle cap)
{
    QPen pen(color);
    pen.setWidthF(width);
    pen.setCapStyle(cap);
    // Keeps the corners of drawRect's outline square; QPen's default bevel join would cut them
    // off.
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Null tells the readers to use their fallback. The number 0 and the value false count as set and
// are returned.
const Json* findProperty(const FieldConfiguration& configuration, const char* key)
{
    const Json& map = configuration.sportSpecificProperties().json();
    if (!map.is_object())
        return nullptr;
    auto it = map.find(key);
    // An empty text, list or map counts as not set (a form field cleared by hand stores "").
    if (it == map.end() || it->is_null() || (it->is_structured() && it->empty())
        || (it->is_string() && it->get_ref<const std::string&>().empty()))
        return nullptr;
    return &*it;
}

// Being noreturn, it ends the reader that calls it, so the get<>() after a kind check runs only on
// a value of the expected kind.
[[noreturn]] void wrongKind(const char* key, const char* expected)
{
    throw ArgumentError(QStringLiteral("type error: the field setting \"%1\" is not %2")
                            .arg(QString::fromLatin1(key), QString::fromLatin1(expected)),
        QString::fromLatin1(key));
}

} // namespace

// QPainter keeps its saved states on a stack, so guards on one painter must end in the reverse
// order of their creation, as nested scopes do.
PainterStateGuard::PainterStateGuard(QPainter& painter)
    : m_painter(painter)
{
    m_painter.save();
}

PainterStateGuard::~PainterStateGuard()
{
    m_painter.restore();
}

FieldRendererBase::FieldRendererBase(FieldConfiguration configuration)
    : m_configuration(std::move(configuration))
{
}

FieldRendererBase::~FieldRendererBase() = default;

QSizeF FieldRendererBase::getRenderCanvasSize() const
{
    return getTotalFieldDimensions() * pixelsPerMeter;
}

QPointF FieldRendererBase::getPlayableAreaPixelOffset() const
{
    return { 40.0, 40.0 };
}

QRectF FieldRendererBase::getValidPositionBounds() const
{
    // Normalised 0..1 spans the playable field, so the canvas edges are moved by the offset and
    // divided by the field's pixel size, which must not be zero. With an offset of 40, a field
    // 2000 px long and a canvas of 2080 px, x runs from -0.02 to 1.02.
    const QPointF offset = getPlayableAreaPixelOffset();
    const QSizeF canvas = getRenderCanvasSize();
    const double bw = m_configuration.baseCanvasWidth();
    const double bh = m_configuration.width() * m_configuration.pixelsPerMeter();
    const double left = -offset.x() / bw;
    const double top = -offset.y() / bh;
    const double right = (canvas.width() - offset.x()) / bw;
    const double bottom = (canvas.height() - offset.y()) / bh;
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

void FieldRendererBase::drawLine(
    QPainter& canvas, QPointF start, QPointF end, double strokeWidth) const
{
    strokeLine(canvas, start, end, strokeWidth, Qt::SquareCap, markingColor());
}

void FieldRendererBase::strokeLine(QPainter& canvas, QPointF start, QPointF end, double strokeWidth,
    Qt::PenCapStyle cap, const QColor& color)
{
    canvas.setRenderHint(QPainter::Antialiasing);
    // Markings are nearly all horizontal or vertical: under a frame that only scales and moves,
    // such a stroke is exactly a rectangle, which the raster engine fills far faster than it
    // strokes a path.
    const bool axisAligned = start.x() == end.x() || start.y() == end.y();
    // A round cap is no rectangle, a line of no length has no direction, and width 0 means a
    // one-pixel cosmetic pen to Qt, so all three are left to the pen below.
    if (axisAligned && start != end && strokeWidth > 0 && cap != Qt::RoundCap
        && canvas.transform().type() <= QTransform::TxScale) {
        const double half = strokeWidth / 2;
        // A square cap reaches half the width past both ends. A line from (0, 10) to (100, 10) of
        // width 4 becomes the rectangle from (-2, 8) to (102, 12); with a flat cap, x stays within
        // 0 to 100.
        const double extend = cap == Qt::SquareCap ? half : 0.0;
        // Lines may run in either direction. Without normalized(), one drawn right to left would
        // have a negative width, and the adjustment would shorten it instead of extending it.
        QRectF rect = QRectF(start, end).normalized();
        if (start.x() == end.x())
            rect.adjust(-half, -extend, half, extend);
        else
            rect.adjust(-extend, -half, extend, half);
        fillRectAntialiased(canvas, rect, color);
        return;
    }
    canvas.setPen(markingPen(color, strokeWidth, cap));
    canvas.drawLine(start, end);
}

namespace {

// A pixel span along one axis: first pixel, pixel count and the share of each pixel covered.
struct PixelSpan {
    int first;
    int count;
    double coverage;
};

// The spans that [from, to) covers: a partial first pixel, the whole pixels, a partial last one.
int pixelSpans(double from, double to, PixelSpan (&spans)[3])
{
    // At most three spans result, which is the size of the array. [2.3, 5.5) gives pixel 2 at 0.7,
    // pixels 3 and 4 at 1.0 and pixel 5 at 0.5.
    const double inner0 = std::ceil(from);
    const double inner1 = std::floor(to);
    // For [2.2, 2.6) the rounded ends cross, 3 against 2, and pixel 2 alone is covered at 0.4.
    if (inner0 > inner1) { // both ends inside one pixel
        spans[0] = { static_cast<int>(std::floor(from)), 1, to - from };
        return 1;
    }
    int n = 0;
    if (from < inner0)
        spans[n++] = { static_cast<int>(inner0) - 1, 1, inner0 - from };
    // Left out when the rounded ends meet: [2.5, 3.5) is two half-covered pixels with no whole one
    // between them.
    if (inner0 < inner1)
        spans[n++] = { static_cast<int>(inner0), static_cast<int>(inner1 - inner0), 1.0 };
    if (to > inner1)
        spans[n++] = { static_cast<int>(inner1), 1, to - inner1 };
    return n;
}

// Tall rectangles cost the raster engine's anti-aliasing a pass per scanline; below this many
// device rows its own fill is the cheaper one.
constexpr double minRowsForPixelFill = 24;

} // namespace

namespace {

// Blends `color` at `coverage` over a rectangle of a premultiplied image, as the raster engine's
// source-over does. Used where the engine pays a fixed cost per row of a translucent fill.
void blendPixels(QImage& image, const QRect& area, const QColor& color, double coverage)
{
    // The loops below write raw memory without a bounds check, so the area must be cut to the
    // image first.
    const QRect rect = area.intersected(image.rect());
    if (rect.isEmpty())
        return;
    // The colour's own opacity and the coverage merge into one alpha of 0..255. An opaque colour
    // at coverage 0.5 gives 127.5, rounded to 128, which leaves 127 parts of what lies beneath.
    const int alpha = static_cast<int>(std::lround(color.alphaF() * coverage * 255));
    if (alpha <= 0)
        return;
    const auto inverse = static_cast<uint32_t>(255 - alpha);
    // Premultiplies one channel, with the 127 rounding to nearest: 200 at alpha 128 is (25600 +
    // 127) / 255, so 100.
    const auto channel
        = [alpha](int value) { return static_cast<uint32_t>((value * alpha + 127) / 255); };
    const uint32_t source = (static_cast<uint32_t>(alpha) << 24) | (channel(color.red()) << 16)
        | (channel(color.green()) << 8) | channel(color.blue());
    // All four channels times inverse / 255 at once, rounded as the raster engine rounds.
    const auto scaled = [inverse](uint32_t pixel) {
        // Two channels share a word with eight free bits above each to take the product, so
        // neither spills into the other: this pair is red and blue, the next one alpha and green.
        // A channel of 100 times 127 is 12700; adding 49 (itself shifted by 8) and 128 gives
        // 12877, and the upper byte is 50.
        uint32_t low = (pixel & 0xFF00FF) * inverse;
        low = ((low + ((low >> 8) & 0xFF00FF) + 0x800080) >> 8) & 0xFF00FF;
        uint32_t high = ((pixel >> 8) & 0xFF00FF) * inverse;
        // No shift back here: the results already sit in the alpha and green positions.
        high = (high + ((high >> 8) & 0xFF00FF) + 0x800080) & 0xFF00FF00;
        return high | low;
    };
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(bits + y * stride);
        // A source channel is at most alpha and a scaled one at most 255 - alpha, so the sum stays
        // within 255 and cannot carry into the neighbouring channel.
        for (int x = rect.left(); x <= rect.right(); ++x)
            line[x] = source + scaled(line[x]);
    }
}

} // namespace

QImage* FieldRendererBase::plainImageDevice(QPainter& canvas)
{
    QPaintDevice* device = canvas.device();
    if (device == nullptr || device->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QTransform world = canvas.worldTransform();
    // Pixels written directly bypass the painter, so whatever it would have applied has to be
    // absent: a clip, an opacity, another composition mode, a window-viewport mapping or a pixel
    // ratio. The format matters too, since blendPixels reads and writes 32-bit premultiplied
    // values.
    const bool plain = image->format() == QImage::Format_ARGB32_Premultiplied
        && world.type() <= QTransform::TxScale && canvas.combinedTransform() == world
        && image->devicePixelRatio() == 1.0 && !canvas.hasClipping() && canvas.opacity() == 1.0
        && canvas.compositionMode() == QPainter::CompositionMode_SourceOver;
    return plain ? image : nullptr;
}

void FieldRendererBase::fillRectAntialiased(
    QPainter& canvas, const QRectF& rect, const QColor& color)
{
    canvas.setRenderHint(QPainter::Antialiasing);
    const QTransform world = canvas.worldTransform();
    QImage* image = plainImageDevice(canvas);
    const QRectF mapped = image != nullptr ? world.mapRect(rect.normalized()) : QRectF();
    // The height is measured in device rows, not frame units: a rectangle 10 high under a scale of
    // 2 covers 20 rows and is left to the engine.
    if (image == nullptr || mapped.height() < minRowsForPixelFill) {
        canvas.fillRect(rect, color);
        return;
    }
    // The coverage the anti-aliased fill gives, painted as whole device pixels: opaque inner
    // parts through the engine's fast fill, partly covered edges and translucent parts blended
    // here (the engine's translucent and anti-aliased fills pay per row).
    const QRectF visible = mapped.intersected(QRectF(0, 0, image->width(), image->height()));
    if (visible.isEmpty())
        return;
    PixelSpan columns[3];
    PixelSpan rows[3];
    // Working on the part inside the image keeps far-off coordinates from overflowing the int
    // casts in pixelSpans. The image's edges are whole numbers, so the cut adds no partly covered
    // pixels.
    const int columnCount = pixelSpans(visible.left(), visible.right(), columns);
    const int rowCount = pixelSpans(visible.top(), visible.bottom(), rows);
    const bool opaque = color.alpha() == 255;
    // The spans are already device pixels, and canvas.fillRect would transform them a second time.
    // The frame is put back after the loops, so no return may be added between the two calls.
    canvas.setWorldTransform(QTransform());
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            // Corner pixels take the product of both shares: half a row by half a column covers a
            // quarter of the pixel.
            const double coverage = rows[r].coverage * columns[c].coverage;
            const QRect area(columns[c].first, rows[r].first, columns[c].count, rows[r].count);
            // The exact comparison works because pixelSpans gives whole pixels the literal 1.0.
            if (opaque && coverage == 1.0)
                canvas.fillRect(area, color);
            else
                blendPixels(*image, area, color, coverage);
        }
    }
    canvas.setWorldTransform(world);
}

void FieldRendererBase::drawRect(
    QPainter& canvas, const QRectF& rectangle, double strokeWidth) const
{
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setPen(markingPen(markingColor(), strokeWidth, Qt::FlatCap));
    // Otherwise the outline would be filled with a brush left on the painter, such as the one a
    // filled drawCircle sets.
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(rectangle);
}

void FieldRendererBase::drawArc(
    QPainter& canvas, const QRectF& bounds, double startAngle, double sweepAngle) const
{
    // Qt measures angles counter-clockwise on screen, in degrees.
    const double start = -startAngle * radiansToDegrees;
    // A start of 0 and a sweep of pi / 2 become 0 and -90 degrees: a quarter arc from the right
    // end down to the bottom.
    const double sweep = -sweepAngle * radiansToDegrees;
    QPainterPath path;
    // Starts the path on the arc itself; arcTo alone would first draw a line from the path's
    // initial position at (0, 0).
    path.arcMoveTo(bounds, start);
    path.arcTo(bounds, start, sweep);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setPen(markingPen(markingColor(), 2.0, Qt::RoundCap));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawPath(path);
}

void FieldRendererBase::drawCircle(
    QPainter& canvas, QPointF centre, double radius, double strokeWidth, bool filled) const
{
    canvas.setRenderHint(QPainter::Antialiasing);
    if (filled) {
        // A disc ignores strokeWidth; a pen left set would outline it and make it larger than its
        // radius.
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(markingColor());
    } else {
        canvas.setPen(markingPen(markingColor(), strokeWidth, Qt::FlatCap));
        canvas.setBrush(Qt::NoBrush);
    }
    canvas.drawEllipse(centre, radius, radius);
}

void FieldRendererBase::drawMowingStripes(QPainter& canvas, const QRectF& field,
    const QColor& baseColor, const QPainterPath& clip, Qt::Orientation axis, double bandWidth,
    bool symmetric) const
{
    paintStripes(canvas, field, baseColor, clip, axis, bandWidth, symmetric, false);
}

void FieldRendererBase::drawMowingStripesOverBase(QPainter& canvas, const QRectF& field,
    const QColor& baseColor, const QPainterPath& clip, Qt::Orientation axis, double bandWidth,
    bool symmetric) const
{
    // Over a translucent base colour the even bands are painted as well, because painting them
    // again changes what is shown; the result then equals drawMowingStripes.
    paintStripes(
        canvas, field, baseColor, clip, axis, bandWidth, symmetric, baseColor.alpha() == 255);
}

void FieldRendererBase::paintStripes(QPainter& canvas, const QRectF& field, const QColor& baseColor,
    const QPainterPath& clip, Qt::Orientation axis, double bandWidth, bool symmetric,
    bool skipBaseBands)
{
    // The comparisons are negated so that a NaN edge or band width returns here too.
    if (!(field.left() < field.right()) || !(field.top() < field.bottom()) || !(bandWidth > 0))
        return;
    const bool vertical = axis == Qt::Vertical;
    const double extent = vertical ? field.width() : field.height();
    const double start = vertical ? field.left() : field.top();
    const int count = mowingBandCount(symmetric, extent, bandWidth);

    const QColor hsl = baseColor.toHsl();
    const QColor colorA = baseColor;
    QColor colorB;
    // A lightness of 0.3 becomes 0.36, and from about 0.83 upwards the clamp makes the band white.
    // Black stays black, so its stripes do not show.
    colorB.setHslF(hsl.hslHueF(), hsl.hslSaturationF(),
        std::clamp(hsl.lightnessF() * 1.2f, 0.0f, 1.0f), hsl.alphaF());

    // Gives the caller back its clip, pen and render hint. While a clip set below is active,
    // plainImageDevice refuses the painter and QPainter fills the bands itself.
    PainterStateGuard guard(canvas);
    canvas.setRenderHint(QPainter::Antialiasing);
    // A clip the stripes lie wholly inside changes nothing; skipping it keeps painting cheap.
    if (!clip.contains(field))
        canvas.setClipPath(clip, Qt::IntersectClip);
    canvas.setPen(Qt::NoPen);
    // Even bands have the base colour and odd ones the lighter colour. Skipping starts at 1 and
    // steps by 2, so the lighter bands keep the places they have in a full run.
    for (int i = skipBaseBands ? 1 : 0; i < count; i += skipBaseBands ? 2 : 1) {
        // Edges come from the index rather than a running sum, so one band's end equals the next
        // one's start exactly and no error builds up: an extent of 100 in 4 bands gives 0, 25, 50,
        // 75 and 100.
        const double from = start + extent * i / count;
        const double to = start + extent * (i + 1) / count;
        const QRectF band = vertical
            ? QRectF(QPointF(from, field.top()), QPointF(to, field.bottom()))
            : QRectF(QPointF(field.left(), from), QPointF(field.right(), to));
        fillRectAntialiased(canvas, band, i % 2 == 0 ? colorA : colorB);
    }
}

QColor FieldRendererBase::markingColor() const
{
    return toColor(m_configuration.markingColor());
}

QColor FieldRendererBase::fieldColor() const
{
    return toColor(m_configuration.fieldColor());
}

QRectF FieldRendererBase::renderCanvasRect() const
{
    return QRectF(-getPlayableAreaPixelOffset(), getRenderCanvasSize());
}

QPainterPath FieldRendererBase::roundedBackground(const QRectF& rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, backgroundCornerRadius, backgroundCornerRadius);
    return path;
}

QPainterPath FieldRendererBase::roundedBackground() const
{
    return roundedBackground(renderCanvasRect());
}

QPainterPath FieldRendererBase::drawCanvasBackground(QPainter& canvas) const
{
    QPainterPath path = roundedBackground();
    canvas.setRenderHint(QPainter::Antialiasing);
    // When the rounded corners lie outside the device, the visible part is a plain rectangle.
    const QRectF rect = renderCanvasRect();
    QPaintDevice* device = canvas.device();
    const QTransform world = canvas.worldTransform();
    // Mapping the device's rectangle back is exact only for a frame that scales and moves; under a
    // rotation mapRect would return a larger bounding box.
    if (device != nullptr && world.isInvertible() && world.type() <= QTransform::TxScale) {
        const QRectF visible
            = world.inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
        const QRectF shown = rect.intersected(visible);
        if (shown.isEmpty())
            return path;
        // A shown part that reaches into a rounded corner is not contained, so a fully visible
        // canvas goes on to fillPath.
        if (path.contains(shown)) {
            fillRectAntialiased(canvas, shown, fieldColor());
            return path;
        }
    }
    canvas.fillPath(path, fieldColor());
    return path;
}

double FieldRendererBase::numberProperty(const char* key, double fallback) const
{
    const Json* value = findProperty(m_configuration, key);
    if (value == nullptr)
        return fallback;
    // Integers pass this check as well, and get<double>() converts them.
    if (!value->is_number())
        wrongKind(key, "a number");
    return value->get<double>();
}

bool FieldRendererBase::boolProperty(const char* key, bool fallback) const
{
    const Json* value = findProperty(m_configuration, key);
    if (value == nullptr)
        return fallback;
    if (!value->is_boolean())
        wrongKind(key, "a boolean");
    return value->get<bool>();
}

int64_t FieldRendererBase::colorProperty(const char* key, int64_t fallback) const
{
    const Json* value = findProperty(m_configuration, key);
    if (value == nullptr)
        return fallback;
    if (!value->is_number())
        wrongKind(key, "a colour");
    // Keeps the low 32 bits, so a colour stored as a negative number comes back as its unsigned
    // form: -1 becomes 0xFFFFFFFF. The fallback is returned as given.
    return readInt(*value, key) & 0xFFFFFFFF;
}

QString FieldRendererBase::textProperty(const char* key, const QString& fallback) const
{
    const Json* value = findProperty(m_configuration, key);
    if (value == nullptr)
        return fallback;
    if (!value->is_string())
        wrongKind(key, "a text");
    return toQString(value->get<std::string>());
}

bool FieldRendererBase::isHalfFieldMode() const
{
    return boolProperty("halfFieldMode", false);
}

QColor FieldRendererBase::toColor(int64_t argb)
{
    return argbColor(argb);
}

} // namespace velmora
