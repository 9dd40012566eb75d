/*
 * Paints the baseball field from above, in layers where later shapes cover earlier ones: grass,
 * dirt, mound, lines and fence, boxes and circles, and finally the bases and home plate. Geometry
 * is worked out in metres from the constants and turned into pixels just before it reaches the
 * painter. Directions along the two foul lines, and normals pointing into foul territory, are
 * derived once and reused for corridors, the infield wedge and the coach's boxes. Pen and brush
 * carry over from one block to the next, so moving a block can change how its neighbours look.
 */
#include "activities/baseball/baseball_field_renderer.h"

#include "activities/kit/marking_units.h"

#include "activities/baseball/baseball_activity.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace velmora {

namespace {

using std::numbers::pi;

const QColor grassColor = QColor::fromRgba(0xFF228B22);
const QColor dirtColor = QColor::fromRgba(0xFFCD853F);
const QColor moundColor = QColor::fromRgba(0xFF8B4513);
const QColor fenceColor = QColor::fromRgba(0xFFFFD700);
const QColor homePlateOutline = QColor::fromRgba(0xFFBDBDBD);

// The single step from metres to pixels for points. Radii and sizes are multiplied by px where
// they are used.
QPointF onScreen(QPointF metres)
{
    return metres * px;
}

double length(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

// Needs a vector that is not zero, because its length is the divisor.
QPointF unit(QPointF v)
{
    return v / length(v);
}

// The unit normal of `direction` that points away from `inside` (seen from `from`).
QPointF normalAwayFrom(QPointF from, QPointF direction, QPointF inside)
{
    // This is the direction turned by 90 degrees; the dot product then tells whether it faces
    // `inside`. From home towards first base the direction is (0.707, -0.707) and the normal
    // (0.707, 0.707). Second base lies straight up, the product is negative, and the normal is
    // kept, pointing down and right into foul ground.
    const QPointF n(-direction.y(), direction.x());
    const QPointF toInside = inside - from;
    return n.x() * toInside.x() + n.y() * toInside.y() > 0 ? -n : n;
}

QPolygonF screenPolygon(std::initializer_list<QPointF> metres)
{
    QPolygonF polygon;
    for (const QPointF p : metres)
        polygon << onScreen(p);
    return polygon;
}

// Appends to `path` (whose current point is `from`) the small circular arc of `radius` to `to`,
// turning clockwise on screen or not. All in pixels.
void smallArcTo(QPainterPath& path, QPointF from, QPointF to, double radius, bool clockwise)
{
    const QPointF mid = (from + to) / 2;
    const QPointF chord = to - from;
    const double half = length(chord) / 2;
    // Distance from the chord's midpoint to the centre, by Pythagoras. The clamp gives 0 instead
    // of the root of a negative number when the chord is longer than the diameter or rounding
    // makes it seem so.
    const double offset = std::sqrt(std::max(radius * radius - half * half, 0.0));
    // The chord is 2 * half long, so this has length one. `from` and `to` must differ, or it
    // divides by zero.
    const QPointF normal = QPointF(-chord.y(), chord.x()) / (2 * half);
    // Of the two centres, the one whose small arc turns the wanted way (screen clockwise is a
    // growing angle, y pointing down).
    const auto arcFrom = [&](double side, double& start, double& sweep) {
        const QPointF centre = mid + side * offset * normal;
        start = std::atan2(from.y() - centre.y(), from.x() - centre.x());
        const double end = std::atan2(to.y() - centre.y(), to.x() - centre.x());
        // Folds the difference into -pi to pi, which picks the short way round: 350 degrees
        // becomes -10.
        sweep = std::remainder(end - start, 2 * pi);
        return centre;
    };
    double start = 0;
    double sweep = 0;
    QPointF centre = arcFrom(1.0, start, sweep);
    // Mirroring the centre across the chord reverses the turn, so one retry is enough. The second
    // call overwrites start and sweep as well as the centre.
    if ((sweep > 0) != clockwise)
        centre = arcFrom(-1.0, start, sweep);
    const QRectF bounds(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Qt measures arc angles in degrees, counterclockwise as seen, while start and sweep grow
    // clockwise on screen; hence both signs are flipped.
    path.arcTo(bounds, -start * toDegrees, -sweep * toDegrees);
}

// Leaves the white pen and an empty brush set on the painter, so code that follows and needs a
// fill has to set its own brush.
void fillAndOutline(QPainter& canvas, const QPainterPath& path, const QColor& fill)
{
    canvas.fillPath(path, fill);
    canvas.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::FlatCap));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawPath(path);
}

} // namespace

BaseballFieldRenderer::BaseballFieldRenderer(
    FieldConfiguration configuration, std::shared_ptr<const BaseballFieldConstants> constants)
    : FieldRendererBase(std::move(configuration))
    , m_constants(std::move(constants))
{
}

BaseballFieldRenderer::~BaseballFieldRenderer() = default;

QSizeF BaseballFieldRenderer::getTotalFieldDimensions() const
{
    return { fieldConfiguration().length(), fieldConfiguration().width() };
}

void BaseballFieldRenderer::drawFieldMarkings(QPainter& canvas, QSizeF size) const
{
    const BaseballFieldConstants& c = *m_constants;
    const QPointF H = c.getHomePlatePosition();
    const QPointF B1 = c.getFirstBasePosition();
    const QPointF B2 = c.getSecondBasePosition();
    const QPointF B3 = c.getThirdBasePosition();
    const QPointF M = c.getPitcherMoundPosition();
    const QPointF FR = c.getRightFieldFencePoint();
    const QPointF FL = c.getLeftFieldFencePoint();
    const QPointF u1 = unit(B1 - H);
    const QPointF u3 = unit(B3 - H);
    const QPointF f1 = normalAwayFrom(H, u1, B2); // into foul territory
    const QPointF f3 = normalAwayFrom(H, u3, B2);

    PainterStateGuard guard(canvas);
    canvas.setRenderHint(QPainter::Antialiasing);
    const QPen whiteLine(Qt::white, 2.0, Qt::SolidLine, Qt::FlatCap);

    // Grass.
    {
        constexpr double k = 7.0710678; // each axis's share of a 10 m step at 45 degrees
        constexpr double q = 8.48528136;
        // PR lies on the line parallel to the right foul line and 10 m outside it. The corner
        // there is rounded by starting and ending the curve 12 m away along the diagonals, as q =
        // 12 / sqrt(2); PL mirrors this.
        const QPointF PR(FR.x() + 2 * k, FR.y());
        const QPointF PL(FL.x() - 2 * k, FL.y());
        const QPointF start(H.x() + 17.92, H.y() + k);
        QPainterPath grass(onScreen(start));
        grass.lineTo(onScreen({ PR.x() - q, PR.y() + q }));
        grass.quadTo(onScreen(PR), onScreen({ PR.x() - q, PR.y() - q }));
        // Drawn from right to left over the top, which is counterclockwise on screen. The radius
        // is the fence's 121.92 m plus 10 m of grass behind it.
        smallArcTo(grass, onScreen({ PR.x() - q, PR.y() - q }),
            onScreen({ PL.x() + q, PL.y() - q }), 131.92 * px, false);
        grass.quadTo(onScreen(PL), onScreen({ PL.x() + q, PL.y() + q }));
        grass.lineTo(onScreen({ H.x() - 17.92, H.y() + k }));
        grass.quadTo(onScreen({ H.x(), H.y() + 17.92 + 3 }), onScreen(start));
        grass.closeSubpath();
        canvas.fillPath(grass, grassColor);
    }

    // The stabilised corridors: home-plate circle, foul lines and base paths.
    {
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(dirtColor);
        canvas.drawEllipse(onScreen(H), 7.92 * px, 7.92 * px);
        for (const auto& [base, f] : { std::pair { B1, f1 }, std::pair { B3, f3 } }) {
            // The strip runs 38.2 % past the base, to 27.432 * 1.382 = 37.91 m from home. As f
            // points into foul ground, a = -0.91 is the fair side and b = 1.82 the foul side.
            const QPointF E = base + 0.382 * (base - H);
            constexpr double a = -0.91;
            constexpr double b = 1.82;
            canvas.drawPolygon(screenPolygon({ H + f * a, H + f * b, E + f * b, E + f * a }));
        }
        for (const auto& [P, Q] : { std::pair { B1, B2 }, std::pair { B2, B3 } }) {
            const QPointF d = unit(Q - P);
            const QPointF n(-d.y(), d.x());
            canvas.drawPolygon(
                screenPolygon({ P + n * 0.91, P - n * 0.91, Q - n * 0.91, Q + n * 0.91 }));
        }
    }

    // Infield dirt: the disc around the mound inside the foul lines, the diamond left as grass.
    {
        // `size` is in pixels, so the diagonal is divided by px. A 140 m square gives about 198 m,
        // which puts the far side of the triangle well beyond the dirt disc, so only its two
        // slanted sides cut the disc.
        const double reach = std::hypot(size.width(), size.height()) / px;
        QPainterPath disc;
        disc.addEllipse(onScreen(M), 28.96 * px, 28.96 * px);
        QPainterPath wedge;
        wedge.addPolygon(
            screenPolygon({ H, H + reach * u1 + 9.555 * f1, H + reach * u3 + 9.555 * f3 }));
        wedge.closeSubpath();
        QPainterPath diamond;
        diamond.addPolygon(screenPolygon({ H, B1, B2, B3 }));
        diamond.closeSubpath();
        // Taking the diamond out keeps what is already painted there: the grass and the inner
        // halves of the corridors.
        canvas.fillPath(disc.intersected(wedge).subtracted(diamond), dirtColor);
    }

    // Quarter discs at the bases, between the directions to their neighbours on the diamond.
    for (const auto& [base, e] :
        { std::pair { B1, 45.0 }, std::pair { B2, 0.0 }, std::pair { B3, -45.0 } }) {
        // The screen angle from the base to home. For first base it is 135 degrees, so start is
        // 135 + 45 - 45 = 135 and the quarter ends at 225, the direction of second base. Second
        // base itself covers 45 to 135, and third base -45 to 45.
        const double theta = std::atan2(H.y() - base.y(), H.x() - base.x()) * toDegrees;
        const double start = theta + e - 45.0;
        const QPointF centre = onScreen(base);
        const double r = 3.96 * px;
        QPainterPath sector(centre);
        sector.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), -start, -90.0);
        sector.closeSubpath();
        canvas.fillPath(sector, dirtColor);
    }

    // The mound and the pitcher's plate.
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(moundColor);
    canvas.drawEllipse(onScreen(M), 2.7432 * px, 2.7432 * px);
    canvas.fillRect(
        QRectF(onScreen(M - QPointF(0.305, 0.075)), QSizeF(0.61, 0.15) * px), Qt::white);

    // Foul lines start at the top edge of the batter's boxes, not at home plate.
    const double boxTop = H.y() - 0.6096 + 0.5 - 0.9144;
    // Finds the point on the line from home to the base at the height of boxTop. For first base t
    // = -1.024 / -19.397 = 0.0528, which gives (71.024, 118.976).
    const auto atBoxEdge = [&](QPointF base) {
        const double t = (boxTop - H.y()) / (base.y() - H.y());
        return H + t * (base - H);
    };
    canvas.setPen(whiteLine);
    canvas.setBrush(Qt::NoBrush);
    canvas.drawLine(onScreen(atBoxEdge(B1)), onScreen(B1));
    canvas.drawLine(onScreen(B1), onScreen(FR));
    canvas.drawLine(onScreen(atBoxEdge(B3)), onScreen(B3));
    canvas.drawLine(onScreen(B3), onScreen(FL));
    // Base paths.
    canvas.drawLine(onScreen(B1), onScreen(B2));
    canvas.drawLine(onScreen(B2), onScreen(B3));
    canvas.drawLine(onScreen(B3), onScreen(atBoxEdge(B3)));

    // The outfield fence.
    {
        QPainterPath fence(onScreen(FL));
        // Runs left to right over the top, thus clockwise. Half the chord is 70.046 m, so the
        // centre falls 99.79 m below the fence points, at about y = 149.74.
        smallArcTo(fence, onScreen(FL), onScreen(FR), 121.92 * px, true);
        canvas.setPen(QPen(fenceColor, 10.0, Qt::SolidLine, Qt::FlatCap));
        canvas.drawPath(fence);
    }

    // Batter's and catcher's boxes.
    canvas.setPen(whiteLine);
    // Takes the centre and full size in metres. It relies on the empty brush set before the foul
    // lines; with a filled brush the boxes would cover the ground.
    const auto boxAround = [&](QPointF centre, double w, double h) {
        canvas.drawRect(QRectF(onScreen(centre - QPointF(w / 2, h / 2)), QSizeF(w, h) * px));
    };
    boxAround(c.getLeftBatterBoxPosition(), 1.2192, 1.8288);
    boxAround(c.getRightBatterBoxPosition(), 1.2192, 1.8288);
    boxAround(c.getCatcherBoxPosition(), 1.0922, 1.0922);

    // Coach's boxes beside first and third base, in foul territory.
    for (const auto& [base, u, f] : { std::tuple { B1, u1, f1 }, std::tuple { B3, u3, f3 } }) {
        QPainterPath box;
        // The box reaches from the base 3.6576 m back towards home, and lies between 2.7432 and
        // 4.572 m outside the foul line.
        box.addPolygon(screenPolygon({ base - 3.6576 * u + 2.7432 * f, base + 2.7432 * f,
            base + 4.572 * f, base - 3.6576 * u + 4.572 * f }));
        box.closeSubpath();
        fillAndOutline(canvas, box, dirtColor);
    }

    // On-deck circles, the right one first.
    for (const double side : { 1.0, -1.0 }) {
        QPainterPath circle;
        circle.addEllipse(
            onScreen({ H.x() + side * 13.716, H.y() + 4.572 }), 0.762 * px, 0.762 * px);
        fillAndOutline(canvas, circle, dirtColor);
    }

    // The bases, squares turned by 45 degrees, and home plate pointing at the catcher.
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(Qt::white);
    // Half the diagonal of a square with 0.381 m sides, about 0.269 m: the distance from the
    // centre to each corner.
    const double halfDiagonal = 0.381 / std::sqrt(2.0);
    for (const QPointF base : { B1, B2, B3 }) {
        canvas.drawPolygon(
            screenPolygon({ base + QPointF(0, -halfDiagonal), base + QPointF(halfDiagonal, 0),
                base + QPointF(0, halfDiagonal), base + QPointF(-halfDiagonal, 0) }));
    }
    // Height of the plate's pointed part, from its 0.3048 m slanted edge and 0.2159 m half width:
    // about 0.215 m. The tip is H itself, so the top edge ends up about 0.431 m above it.
    const double s = std::sqrt(0.3048 * 0.3048 - 0.2159 * 0.2159);
    const QPolygonF plate = screenPolygon(
        { { H.x() - 0.2159, H.y() - s - 0.2159 }, { H.x() + 0.2159, H.y() - s - 0.2159 },
            { H.x() + 0.2159, H.y() - s }, H, { H.x() - 0.2159, H.y() - s } });
    canvas.setPen(QPen(homePlateOutline, 1.5, Qt::SolidLine, Qt::FlatCap));
    canvas.drawPolygon(plate);
}

} // namespace velmora
