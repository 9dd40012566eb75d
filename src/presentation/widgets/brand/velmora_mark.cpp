/*
 * Draws the brand mark as filled vector layers and offers it as a bare widget and as a tile.
 * Outlines written as text are parsed into contours, have their cubics split up to a set number,
 * and become painter paths paired with brushes. The finished list is built on first use and then
 * shared by both widgets and the layer accessors. The static paint functions do the drawing, and
 * the paint events only open a painter on the widget and call them, so other code can draw the
 * same picture on its own painter.
 */
#include "presentation/widgets/brand/velmora_mark.h"

#include "presentation/widgets/brand/brand_accessibility.h"
#include "presentation/widgets/common/startup_style.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <sstream>
#include <vector>

namespace velmora {

namespace {

// One outline segment in design coordinates: a line, a quadratic or a cubic.
struct Segment {
    char kind; // 'L', 'Q', 'C'
    // A line holds 1 point, a quadratic 2 and a cubic 3, control points first. The start is not
    // stored: it is the end of the segment before, or the contour's `start`.
    std::vector<QPointF> points; // the end point last
};

struct Contour {
    QPointF start;
    std::vector<Segment> segments;
};

// "M x y L x y Q x y x y C x y x y x y Z ..." into contours.
std::vector<Contour> parse(const char* text)
{
    std::istringstream in(text);
    std::vector<Contour> contours;
    std::string token;
    // Tokens must be separated by spaces, as only a token's first character is looked at. `point`
    // takes the coordinates, so the loop sees the command letters alone. A letter without a
    // branch, such as Z, is passed over; `toPath` closes every contour anyway.
    while (in >> token) {
        const char command = token[0];
        const auto point = [&in] {
            double x = 0, y = 0;
            in >> x >> y;
            return QPointF(x, y);
        };
        // The text has to open with an M, because the other commands append to the last contour.
        if (command == 'M') {
            contours.push_back({ point(), {} });
        } else if (command == 'L') {
            contours.back().segments.push_back({ 'L', { point() } });
        } else if (command == 'Q') {
            const QPointF control = point();
            contours.back().segments.push_back({ 'Q', { control, point() } });
        } else if (command == 'C') {
            const QPointF first = point();
            const QPointF second = point();
            contours.back().segments.push_back({ 'C', { first, second, point() } });
        }
    }
    return contours;
}

// Sums the legs through the control points, which is never shorter than the curve itself. That is
// enough to rank cubics by size without measuring the curve.
double polygonLength(const QPointF& from, const Segment& segment)
{
    double length = 0;
    QPointF at = from;
    for (const QPointF& p : segment.points) {
        length += std::hypot(p.x() - at.x(), p.y() - at.y());
        at = p;
    }
    return length;
}

// Splits the longest cubics in half (de Casteljau) until the layer has `cubics` of them, so that
// the outline keeps its shape with the layer's number of segments.
void splitTo(std::vector<Contour>& contours, int cubics)
{
    const auto count = [&contours] {
        int n = 0;
        for (const Contour& c : contours)
            for (const Segment& s : c.segments)
                n += s.kind == 'C';
        return n;
    };
    // Each pass swaps one cubic for two, so the count grows by one. A layer that already has
    // enough is left alone: the soft foot is written with 2 cubics, asks for 2 and is not split.
    while (count() < cubics) {
        Contour* bestContour = nullptr;
        size_t bestIndex = 0;
        // Starts below 0 so that even a cubic of length 0 can be chosen. Among equals the first
        // one wins.
        double bestLength = -1;
        for (Contour& contour : contours) {
            QPointF at = contour.start;
            for (size_t i = 0; i < contour.segments.size(); ++i) {
                const Segment& s = contour.segments[i];
                if (s.kind == 'C' && polygonLength(at, s) > bestLength) {
                    bestLength = polygonLength(at, s);
                    bestContour = &contour;
                    bestIndex = i;
                }
                // Lines and quadratics are no candidates, but they still move the start of the
                // next segment.
                at = s.points.back();
            }
        }
        // Without a cubic there is nothing to halve, and the loop would not end.
        if (!bestContour)
            return;
        QPointF p0 = bestContour->start;
        for (size_t i = 0; i < bestIndex; ++i)
            p0 = bestContour->segments[i].points.back();
        const Segment s = bestContour->segments[bestIndex];
        const QPointF p1 = s.points[0], p2 = s.points[1], p3 = s.points[2];
        // Midpoints of midpoints give the halves p0 a d m and m e c p3, which trace the same
        // curve. With p0 (0,0), p1 (0,4), p2 (4,4) and p3 (4,0): a (0,2), b (2,4), c (4,2), d
        // (1,3), e (3,3), m (2,3).
        const QPointF a = (p0 + p1) / 2, b = (p1 + p2) / 2, c = (p2 + p3) / 2;
        const QPointF d = (a + b) / 2, e = (b + c) / 2, m = (d + e) / 2;
        bestContour->segments[bestIndex] = { 'C', { a, d, m } };
        bestContour->segments.insert(
            bestContour->segments.begin() + long(bestIndex) + 1, { 'C', { e, c, p3 } });
    }
}

QPainterPath toPath(const std::vector<Contour>& contours)
{
    QPainterPath path;
    // Where contours running the same way overlap, the area stays filled; the default odd-even
    // rule would leave a hole.
    path.setFillRule(Qt::WindingFill);
    for (const Contour& contour : contours) {
        path.moveTo(contour.start);
        for (const Segment& s : contour.segments) {
            if (s.kind == 'L')
                path.lineTo(s.points[0]);
            else if (s.kind == 'Q')
                path.quadTo(s.points[0], s.points[1]);
            else
                path.cubicTo(s.points[0], s.points[1], s.points[2]);
        }
        path.closeSubpath();
    }
    return path;
}

QPainterPath outline(const char* text, int cubics)
{
    std::vector<Contour> contours = parse(text);
    splitTo(contours, cubics);
    return toPath(contours);
}

// `addEllipse` takes a centre and half axes, so the ball spans x from 110.909 to 142.189. Both
// ball layers use this outline, which keeps the highlight inside the shaded edge.
QPainterPath ellipse()
{
    QPainterPath path;
    path.addEllipse(QPointF(126.549, 15.64), 31.28 / 2, 31.674 / 2);
    return path;
}

struct Shape {
    QPainterPath path;
    QBrush brush;
};

// Colours are 0xAARRGGBB and `fromRgba` keeps the alpha, so an end colour starting with 00 fades
// the shading out. Beyond the two points the end colours continue.
QBrush linearBrush(QPointF from, QRgb start, QPointF to, QRgb end)
{
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0, QColor::fromRgba(start));
    gradient.setColorAt(1, QColor::fromRgba(end));
    gradient.setSpread(QGradient::PadSpread);
    return QBrush(gradient);
}

// List order is painting order, so later layers cover earlier ones. The number given with an
// outline is its cubic total after splitting: the wing is written with 3 and raised to 16, beside
// its 2 lines and 1 quadratic.
std::vector<Shape> buildShapes()
{
    const QBrush white(QColor::fromRgba(0xFFF9F9F9u));
    const QBrush amber(QColor::fromRgba(0xFFFAB91Au));
    std::vector<Shape> shapes;
    // 1: the wing.
    shapes.push_back({ outline("M 57.413 31.087 C 75 20 95 10 110.6 5.5 L 104 14 "
                               "C 92 26 78 40 64 50 Q 42 64 18 69.3 L 24 64 "
                               "C 34 54 46 40 57.413 31.087",
                           16),
        white });
    // 2: the shadows under the wing and the stroke.
    shapes.push_back({ outline("M 94.549 31.487 C 90 36 86 40 81 45 C 86 41 90 37 94.549 31.487 "
                               "M 117.822 32.054 C 110 40 100 48 90 56 Q 104 46 117.822 32.054 "
                               "M 9.449 107.527 L 0.2 107.5 C 2 104 4 100 6 96 "
                               "C 7 100 8 104 9.449 107.527",
                           7),
        QBrush(QColor::fromRgba(0xFF000000u)) });
    // 3: the sail.
    shapes.push_back({ outline("M 57.307 39.94 C 50 60 36 90 14.3 107.6 "
                               "C 60 100 100 88 138.6 66 C 110 78 80 84 56 88 "
                               "C 62 72 62 56 57.307 39.94",
                           16),
        white });
    // 4: the stroke of the V and its inner arm.
    shapes.push_back({ outline("M 110.673 5.463 L 117.8 12.5 L 116 15 C 92 42 58 80 26 107.6 "
                               "L 0 107.6 L 2 105.5 C 38 78 78 38 110.673 5.463 "
                               "M 47.91 75.88 L 43 70 C 32 58 20 48 3 40 L 13 38 L 19 41 "
                               "C 32 48 44 58 52 70 L 50.5 73.5",
                           17),
        amber });
    // 5: the stroke's soft foot.
    shapes.push_back({ outline("M 14.259 107.551 C 12.6 107.56 11 107.56 9.4 107.53 "
                               "C 11 107.54 12.6 107.545 14.259 107.551",
                           2),
        QBrush(QColor::fromRgba(0x80FAB91Au)) });
    // 6 and 7: the ball, shaded and highlighted.
    shapes.push_back({ ellipse(),
        linearBrush({ 130.888, 30.681 }, 0xFFFE7920u, { 123.833, 9.424 }, 0xFFFDE50Du) });
    QRadialGradient highlight(QPointF(-169.706, 268.111), 15.837);
    highlight.setColorAt(0, QColor::fromRgba(0xFFFFFFFFu));
    highlight.setColorAt(1, QColor::fromRgba(0x00F9F9F9u));
    QBrush highlightBrush(highlight);
    // Brings the gradient from its own space into design space, turned and stretched. Its centre
    // (-169.706, 268.111) lands at about (120.4, 10.1), in the ball's upper left.
    highlightBrush.setTransform(
        QTransform(-0.221105, 0.551768, -0.541019, -0.216797, 227.978189, 161.860215));
    shapes.push_back({ ellipse(), highlightBrush });
    // 8: the wing's shading.
    shapes.push_back({ outline("M 73.176 57.354 C 80 55.5 86 54 92.3 53 "
                               "C 80 60 60 66 26.4 69.3 C 40 64 56 60 73.176 57.354",
                           11),
        linearBrush({ 88.906, 67.409 }, 0xFFD0D0D0u, { 26.958, 61.508 }, 0x00E6E6E6u) });
    // 9: the wing's lower edge.
    shapes.push_back({ outline("M 72.865 57.201 L 73.2 56.5 Q 60 53 45 52.6 "
                               "C 38 53 32 55 25.9 58.5 L 30 57 Q 45 55 60 56.5 "
                               "C 65 57 69 57.2 72.865 57.201",
                           6),
        white });
    // 10: the sail's shading.
    shapes.push_back({ outline("M 137.114 69.202 L 138.7 65.6 C 110 86 70 100 14.5 107.8 "
                               "Q 60 96 100 84 C 115 79 127 75 137.114 69.202",
                           10),
        linearBrush({ 132.681, 80.37 }, 0xFFD0D0D0u, { 62.121, 88.636 }, 0x00CCCCCCu) });
    return shapes;
}

const std::vector<Shape>& shapes()
{
    static const std::vector<Shape> built = buildShapes();
    return built;
}

} // namespace

VelmoraMark::VelmoraMark(double width, QWidget* parent)
    : QWidget(parent)
    , m_width(width)
{
    installBrandAccessibility();
    setAccessibleName(QStringLiteral("Velmora"));
    setAttribute(Qt::WA_TranslucentBackground);
    const QSizeF size = sizeFor(width);
    // Rounded up so that no fractional edge is cut: a width of 96 gives a height of 72.52, hence
    // 96 by 73 pixels.
    setFixedSize(qCeil(size.width()), qCeil(size.height()));
}

QSizeF VelmoraMark::sizeFor(double width)
{
    return QSizeF(width, width / kAspectRatio);
}

QSize VelmoraMark::sizeHint() const
{
    const QSizeF size = sizeFor(m_width);
    return QSize(qCeil(size.width()), qCeil(size.height()));
}

void VelmoraMark::paint(QPainter& painter, const QRectF& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // The smaller ratio makes the whole mark fit. In a rect of 200 by 107.564 the scale is 1 and
    // the spare width puts the mark 28.807 from the left.
    const double s = std::min(rect.width() / kDesignWidth, rect.height() / kDesignHeight);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.left() + (rect.width() - kDesignWidth * s) / 2,
        rect.top() + (rect.height() - kDesignHeight * s) / 2);
    painter.scale(s, s);
    painter.setPen(Qt::NoPen);
    for (const Shape& shape : shapes()) {
        painter.setBrush(shape.brush);
        painter.drawPath(shape.path);
    }
    painter.restore();
}

int VelmoraMark::layerCount()
{
    return int(shapes().size());
}

// The reference stays valid for the rest of the process. An index out of range throws from `at`, a
// negative one too, as it turns into a huge `size_t`.
const QPainterPath& VelmoraMark::layerPath(int index)
{
    return shapes().at(size_t(index)).path;
}

void VelmoraMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(QPointF(0, 0), sizeFor(m_width)));
}

AppLogo::AppLogo(QWidget* parent)
    : QWidget(parent)
{
    installBrandAccessibility();
    setAccessibleName(QStringLiteral("Velmora"));
    setFixedSize(kSize, kSize);
}

void AppLogo::paint(QPainter& painter, QPointF origin)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kStartupGround));
    painter.drawRoundedRect(QRectF(origin, QSizeF(kSize, kSize)), 16, 16);
    // The mark is 43.03 high at this width, so it sits 3.52 in from the sides and 10.49 from top
    // and bottom.
    const QSizeF mark = VelmoraMark::sizeFor(kMarkWidth);
    VelmoraMark::paint(painter,
        QRectF(origin + QPointF((kSize - mark.width()) / 2, (kSize - mark.height()) / 2), mark));
    painter.restore();
}

void AppLogo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QPointF(0, 0));
}

} // namespace velmora
