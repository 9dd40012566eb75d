/*
 * Paints field markings in pixels of the drawing frame, choosing between Qt's own stroking and
 * cheaper direct filling. The grid, line and circle painters first test the pen, and the grid and
 * circle also the painter's transform; cases that fail get an ordinary antialiased Qt stroke.
 * Circles go furthest, blending ring pixels into the image row by row through PixelBlend. Painter
 * state changed here is put back before each function returns.
 */
#include "activities/kit/marking_units.h"

#include "activities/core/field_renderer_base.h"

#include <QImage>
#include <QLineF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velmora {

namespace {

constexpr double dashLength = 5.0;
constexpr double gapLength = 3.0;

// The image under the painter when it draws straight into its pixels (see
// FieldRendererBase::plainImageDevice) and the frame scales evenly, so circles stay circles.
QImage* directImage(QPainter& canvas)
{
    QImage* image = FieldRendererBase::plainImageDevice(canvas);
    const QTransform world = canvas.worldTransform();
    // strokeCircle multiplies its radii by m11, so a mirrored or collapsed frame, where it is
    // negative or zero, must not get through.
    return image != nullptr && world.m11() == world.m22() && world.m11() > 0 ? image : nullptr;
}

// Source-over of one colour at one coverage onto premultiplied pixels, rounded as the raster
// engine rounds.
class PixelBlend {
public:
    // Opacity and coverage fold into one 8-bit alpha: an opaque colour at half coverage gives
    // 127.5, rounded to 128. The channels are premultiplied by it, so a red of 200 is stored as
    // 100.
    PixelBlend(const QColor& color, double coverage)
        : m_alpha(static_cast<uint32_t>(std::lround(color.alphaF() * coverage * 255)))
    {
        auto channel
            = [this](int value) { return (static_cast<uint32_t>(value) * m_alpha + 127) / 255; };
        m_source = (m_alpha << 24) | (channel(color.red()) << 16) | (channel(color.green()) << 8)
            | channel(color.blue());
    }

    bool visible() const { return m_alpha > 0; }

    void apply(uint32_t& pixel) const
    {
        // All four channels times (255 - alpha) / 255 at once.
        const uint32_t inverse = 255 - m_alpha;
        // Two channels share one word, each in a 16-bit lane; 255 * 255 = 65025 plus the rounding
        // terms still fits, so nothing spills into the neighbour. With inverse 127 a channel of
        // 200 becomes 25400, then 25627 >> 8 = 100.
        uint32_t low = (pixel & 0xFF00FF) * inverse;
        low = ((low + ((low >> 8) & 0xFF00FF) + 0x800080) >> 8) & 0xFF00FF;
        uint32_t high = ((pixel >> 8) & 0xFF00FF) * inverse;
        high = (high + ((high >> 8) & 0xFF00FF) + 0x800080) & 0xFF00FF00;
        // No channel can carry here: the source is at most alpha and the scaled pixel at most 255
        // - alpha.
        pixel = m_source + (high | low);
    }

private:
    uint32_t m_alpha;
    uint32_t m_source = 0;
};

// Blends the same colour and coverage over pixels [first, last) of a row.
void blendRun(uint32_t* line, int first, int last, const QColor& color, double coverage)
{
    const PixelBlend blend(color, coverage);
    if (!blend.visible())
        return;
    for (int x = first; x < last; ++x)
        blend.apply(line[x]);
}

} // namespace

bool isPlainPen(const QPen& pen)
{
    return pen.style() == Qt::SolidLine && pen.brush().style() == Qt::SolidPattern
        && pen.widthF() > 0 && !pen.isCosmetic();
}

QColor blendedOver(const QColor& bottom, const QColor& top)
{
    // The alpha of `bottom` is ignored and the result is opaque. A channel of 200 at alpha 51 over
    // 100 gives (10200 + 20400 + 127) / 255 = 120.
    const int alpha = top.alpha();
    auto mix = [alpha](int b, int t) { return (t * alpha + b * (255 - alpha) + 127) / 255; };
    return QColor(mix(bottom.red(), top.red()), mix(bottom.green(), top.green()),
        mix(bottom.blue(), top.blue()));
}

void paintGrid(QPainter& canvas, double spacing, double length, double width, const QPen& pen)
{
    PainterStateGuard guard(canvas);
    canvas.setRenderHint(QPainter::Antialiasing);
    // The rectangles end exactly at the floor's edge, which only a flat cap matches, and they need
    // a frame without rotation or shear to stay aligned with the device's rows and columns.
    if (!isPlainPen(pen) || pen.capStyle() != Qt::FlatCap
        || canvas.transform().type() > QTransform::TxScale) {
        canvas.strokePath(gridPath(spacing, length, width), pen);
        return;
    }
    // Each line is its own rectangle, the crossings blended twice as the engine's own line
    // strokes blend them.
    const QColor color = pen.color();
    const double half = pen.widthF() / 2;
    const QPointF far = atMetres(length, width);
    // Multiplying the index keeps rounding errors from adding up. Length 10 at spacing 2.5 gives
    // lines at 2.5, 5 and 7.5.
    for (int i = 1; i * spacing < length; ++i) {
        const double x = atMetres(i * spacing, 0).x();
        FieldRendererBase::fillRectAntialiased(
            canvas, QRectF(QPointF(x - half, 0), QPointF(x + half, far.y())), color);
    }
    for (int j = 1; j * spacing < width; ++j) {
        const double y = atMetres(0, j * spacing).y();
        FieldRendererBase::fillRectAntialiased(
            canvas, QRectF(QPointF(0, y - half), QPointF(far.x(), y + half)), color);
    }
}

void strokeStraight(QPainter& canvas, QPointF from, QPointF to, const QPen& pen)
{
    // The base call below takes only width, cap and colour, so a dash pattern or patterned brush
    // would be lost there.
    if (!isPlainPen(pen)) {
        PainterStateGuard guard(canvas);
        canvas.setRenderHint(QPainter::Antialiasing);
        canvas.setPen(pen);
        canvas.drawLine(from, to);
        return;
    }
    FieldRendererBase::strokeLine(canvas, from, to, pen.widthF(), pen.capStyle(), pen.color());
}

void strokeCircle(QPainter& canvas, QPointF centre, double radius, const QPen& pen)
{
    QImage* image = isPlainPen(pen) && pen.widthF() / 2 < radius ? directImage(canvas) : nullptr;
    if (image == nullptr) {
        PainterStateGuard guard(canvas);
        canvas.setRenderHint(QPainter::Antialiasing);
        canvas.setPen(pen);
        canvas.setBrush(Qt::NoBrush);
        canvas.drawEllipse(centre, radius, radius);
        return;
    }
    const QTransform world = canvas.worldTransform();
    const QPointF c = world.map(centre);
    const double scale = world.m11();
    const double outer = (radius + pen.widthF() / 2) * scale;
    const double inner = (radius - pen.widthF() / 2) * scale;
    const QColor color = pen.color();
    // A pixel's share of the ring, from its centre's distance to the two edges.
    auto coverage = [&](double d) {
        // With edges at 11 and 9, a pixel 10 from the centre gets 1 - 0 = 1, one at 11 or 9 gets
        // 0.5, and one at 8 gets 1 - 1 = 0.
        return std::clamp(outer + 0.5 - d, 0.0, 1.0) - std::clamp(inner + 0.5 - d, 0.0, 1.0);
    };
    // Pixel limits are clamped before the cast: a far zoom puts coordinates beyond int's range.
    const auto pixel = [](double v, int size) {
        // The range reaches one step outside the image: a ring wholly above gives bottom = -1 and
        // one wholly below gives top = height, so the row loop does not run. NaN limits end the
        // same way.
        return static_cast<int>(std::isnan(v) ? -1.0 : std::clamp(v, -1.0, double(size)));
    };
    const int top = std::max(0, pixel(std::floor(c.y() - outer - 1), image->height()));
    const int bottom
        = std::min(image->height() - 1, pixel(std::ceil(c.y() + outer + 1), image->height()));
    for (int y = top; y <= bottom; ++y) {
        const double dy = y + 0.5 - c.y();
        const double reach = outer + 1;
        if (std::abs(dy) >= reach)
            continue;
        // Half-chords of this row through circles one pixel outside and inside the ring. Through
        // the centre with edges 11 and 9, span is 12 and gap 8, so the empty middle is skipped.
        const double span = std::sqrt(reach * reach - dy * dy);
        const double gap
            = std::abs(dy) < inner - 1 ? std::sqrt((inner - 1) * (inner - 1) - dy * dy) : 0.0;
        auto* line = reinterpret_cast<uint32_t*>(image->scanLine(y));
        auto ringRun = [&](double from, double to) {
            const int first = std::max(0, pixel(std::floor(from), image->width()));
            const int last = std::min(image->width() - 1, pixel(std::ceil(to), image->width()));
            for (int x = first; x <= last; ++x) {
                const double dx = x + 0.5 - c.x();
                const double share = coverage(std::sqrt(dx * dx + dy * dy));
                if (share > 0)
                    blendRun(line, x, x + 1, color, share);
            }
        };
        // A hole under a pixel wide would let the two runs overlap.
        const double hole = gap > 1 ? gap : 0.0;
        // Overlapping runs would blend the shared pixels twice, which shows in a translucent ring.
        if (hole > 0) {
            ringRun(c.x() - span, c.x() - hole);
            ringRun(c.x() + hole, c.x() + span);
        } else {
            ringRun(c.x() - span, c.x() + span);
        }
    }
}

void drawDashedLine(QPainter& canvas, QPointF from, QPointF to, const QPen& pen)
{
    const QLineF line(from, to);
    const double d = line.length();
    if (d <= 0)
        return;
    const QPointF u = (to - from) / d;
    // All dashes go into one path, stroked once: far cheaper than a stroke per dash.
    QPainterPath dashes;
    bool dash = true;
    for (double e = 0; e < d;) {
        // The clamp lands the last step exactly on d, which ends the loop. A length of 18 gives
        // dashes 0 to 5, 8 to 13 and 16 to 18.
        const double next = std::clamp(e + (dash ? dashLength : gapLength), 0.0, d);
        if (dash) {
            dashes.moveTo(from + u * e);
            dashes.lineTo(from + u * next);
        }
        dash = !dash;
        e = next;
    }
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.strokePath(dashes, pen);
    canvas.restore();
}

void drawNetPost(QPainter& canvas, QPointF centre, double radius, const QColor& ring)
{
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(QColor(0x40, 0x40, 0x40));
    canvas.drawEllipse(centre, radius, radius);
    canvas.setPen(QPen(ring, 1.0));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawEllipse(centre, radius, radius);
    QColor highlight(255, 255, 255);
    highlight.setAlphaF(0.4);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(highlight);
    // For a radius of 10 the highlight has radius 4 and sits 3 left and 3 up, reaching about 8.2
    // from the middle, so it stays inside the ring.
    const double r = 0.4 * radius;
    canvas.drawEllipse(centre - QPointF(0.3 * radius, 0.3 * radius), r, r);
    canvas.restore();
}

} // namespace velmora
