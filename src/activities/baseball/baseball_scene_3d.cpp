/*
 * Builds the 3D baseball scene from coordinates in metres on the 140 m square, with home plate at
 * (70, 120) and y growing towards the viewer's side of the plan. A small builder turns shapes into
 * ground zones and lines and appends them to the scene; arcs and the fence structure are added
 * directly. The scene metrics convert the positions, so shapes are described in metres until they
 * are handed over. The dirt outside the diamond is made of two polygons that meet on the line
 * through second base and the mound.
 */
#include "activities/baseball/baseball_scene_3d.h"

#include "activities/baseball/baseball_activity.h"
#include "data/models/field_configuration.h"

#include <array>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

constexpr int64_t dirt = 0xFFCD853F;
using std::numbers::pi;
// These points repeat the values returned by BaseballFieldConstants, while the batter's and
// catcher's boxes are read from that class. Moving the diamond means changing both places, and
// also the literals further down.
const QPointF home(70, 120);
const QPointF firstBase(89.39735325405874, 100.60264674594126);
const QPointF secondBase(70, 81.20529362207999);
const QPointF thirdBase(50.60264674594126, 100.60264674594126);
const QPointF mound(70, 101.5596);
// Where the infield arc ends on the third-base side: the mound plus (-28.0806, -7.0663), which is
// 28.956 m away from it.
const QPointF leftArcEnd(41.91944550380789, 94.49331418732693);

// Coinciding points give a zero vector instead of a division by zero.
QPointF unitToward(QPointF from, QPointF to)
{
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    return length > 0 ? d / length : QPointF(0, 0);
}

QPointF normalOf(QPointF u)
{
    return { -u.y(), u.x() };
}

// Returns steps + 1 points, the last falling on the first again to close the ring. `steps` must be
// above zero.
std::vector<QPointF> ringPoints(QPointF centre, double radius, int steps)
{
    std::vector<QPointF> points;
    for (int i = 0; i <= steps; ++i) {
        const double a = i * (2 * pi) / steps;
        points.emplace_back(centre.x() + radius * std::cos(a), centre.y() + radius * std::sin(a));
    }
    return points;
}

// Holds references to the metrics and the scene, so both must outlive it. Its methods take metres
// and append to the scene, except coachBoxCorners, which only computes, so that the fill and the
// outline of a box share the same corners.
class BaseballBuilder {
public:
    BaseballBuilder(const PerspectiveSceneMetrics& m, Perspective3DScene& scene)
        : m(m)
        , scene(scene)
    {
    }

    void zone(std::vector<QPointF> points, int64_t color)
    {
        scene.groundZones.push_back(m.zone(std::move(points), color));
    }

    // `a` is the width on the fair side and `b` on the foul side. The normal comes from turning
    // the direction the same way for both lines, so it points foul towards first base but fair
    // towards third; the flag swaps the signs to make up for that.
    void asymmetricCorridor(QPointF q1, QPointF q2, double a, double b, bool firstBaseSide)
    {
        const QPointF n = normalOf(unitToward(q1, q2));
        const double s1 = firstBaseSide ? -a : a;
        const double s2 = firstBaseSide ? b : -b;
        zone({ q1 + s1 * n, q1 + s2 * n, q2 + s2 * n, q2 + s1 * n }, dirt);
    }

    void corridor(QPointF q1, QPointF q2)
    {
        const QPointF n = normalOf(unitToward(q1, q2)) * 0.91;
        zone({ q1 + n, q2 + n, q2 - n, q1 - n }, dirt);
    }

    void rotatedBase(QPointF b)
    {
        const double d = 0.1905;
        zone({ { b.x(), b.y() - d }, { b.x() + d, b.y() }, { b.x(), b.y() + d },
                 { b.x() - d, b.y() } },
            0xFFFFFFFF);
    }

    // A quarter disc fanned out from the base in 12 steps of 7.5 degrees. phi is the direction to
    // home and `turn` shifts the quarter: at first base 135 + 45 - 45 starts it at 135 degrees,
    // and it ends at 225, facing second base.
    void baseDirt(QPointF b, double turn)
    {
        const double phi = std::atan2(120 - b.y(), 70 - b.x());
        std::vector<QPointF> points { b };
        for (int i = 0; i <= 12; ++i) {
            const double theta = phi + turn - 0.7853981633974483 + i * 1.5707963267948966 / 12;
            points.emplace_back(b.x() + 3.96 * std::cos(theta), b.y() + 3.96 * std::sin(theta));
        }
        zone(points, dirt);
    }

    std::array<QPointF, 4> coachBoxCorners(QPointF b, bool firstBaseSide) const
    {
        const QPointF u = unitToward(home, b);
        // The normal is chosen per side so that it points into foul ground at both bases.
        const QPointF n = firstBaseSide ? QPointF(-u.y(), u.x()) : QPointF(u.y(), -u.x());
        return { b - 3.6576000000000004 * u + 2.7432000000000003 * n, b + 2.7432000000000003 * n,
            b + 4.572000000000001 * n, b - 3.6576000000000004 * u + 4.572000000000001 * n };
    }

    void coachBox(QPointF b, bool firstBaseSide)
    {
        const auto c = coachBoxCorners(b, firstBaseSide);
        zone({ c[0], c[1], c[2], c[3] }, dirt);
    }

    void outline(const std::array<QPointF, 4>& c)
    {
        for (int i = 0; i < 4; ++i)
            line(c[i], c[(i + 1) % 4], 1.5);
    }

    // hx and hy are half the width and height, measured from the centre.
    void boxLines(double cx, double cy, double hx, double hy)
    {
        outline({ QPointF(cx - hx, cy - hy), QPointF(cx + hx, cy - hy), QPointF(cx + hx, cy + hy),
            QPointF(cx - hx, cy + hy) });
    }

    void line(QPointF a, QPointF b, double stroke)
    {
        scene.lines.push_back(m.line(a.x(), a.y(), b.x(), b.y(), stroke));
    }

private:
    const PerspectiveSceneMetrics& m;
    Perspective3DScene& scene;
};

} // namespace

Perspective3DScene buildBaseballScene3D(
    const FieldConfiguration& configuration, const FieldConfiguration& defaults)
{
    const PerspectiveSceneMetrics m(configuration, defaults.length(), defaults.width());
    const double L = m.length();
    const double W = m.width();
    Perspective3DScene scene;
    BaseballBuilder b(m, scene);

    const double R = 28.956000000000003;
    const auto arcPoint = [&](double theta) {
        return QPointF(70 + R * std::cos(theta), 101.5596 + R * std::sin(theta));
    };
    // Angles as seen from the mound: alphaT is straight up through second base (-90 degrees),
    // alphaR and alphaL are the arc's two ends, at about -14.1 and -165.9 degrees.
    const double alphaT = std::atan2(-20.35430637792001, 0);
    const double alphaR = std::atan2(-7.0662858126730725, 28.080554496192107);
    const double alphaL = std::atan2(-7.0662858126730725, -28.080554496192107);

    b.zone(ringPoints(home, 7.92, 32), dirt);
    std::vector<QPointF> firstHalf { home, firstBase, secondBase };
    double d = alphaT - alphaR;
    if (d > 0)
        d -= 2 * pi;
    // k = 0 gives the top of the arc and k = 24 its right end, so the outline goes home, first,
    // second, up to the arc and round to the right. Starting at the other end would make the
    // polygon cross itself.
    for (int k = 0; k <= 24; ++k)
        firstHalf.push_back(arcPoint((1 - k / 24.0) * d + alphaR));
    b.zone(firstHalf, dirt);
    std::vector<QPointF> thirdHalf { home, leftArcEnd };
    double s = alphaT - alphaL;
    if (s < 0)
        s += 2 * pi;
    // Starts at 1 because leftArcEnd already is the point for k = 0. The outline climbs to the top
    // and returns through second and third base, leaving the diamond uncovered.
    for (int k = 1; k <= 24; ++k)
        thirdHalf.push_back(arcPoint((k / 24.0) * s + alphaL));
    thirdHalf.push_back(secondBase);
    thirdHalf.push_back(thirdBase);
    b.zone(thirdHalf, dirt);
    // The end point is 37.91 m from home on the foul line, which is 38.2 % past first base.
    b.asymmetricCorridor(home, { 96.80714219710919, 93.19285780289081 }, 0.91, 1.82, true);
    b.asymmetricCorridor(home, { 43.19285780289081, 93.19285780289081 }, 0.91, 1.82, false);
    b.corridor(firstBase, secondBase);
    b.corridor(secondBase, thirdBase);
    b.zone(ringPoints(mound, 2.7432000000000003, 32), 0xFF8B4513);
    b.zone(
        { { 69.695, 101.4846 }, { 70.305, 101.4846 }, { 70.305, 101.6346 }, { 69.695, 101.6346 } },
        0xFFFFFFFF);
    b.rotatedBase(firstBase);
    b.rotatedBase(secondBase);
    b.rotatedBase(thirdBase);
    b.zone({ { 69.7841, 119.56894835580455 }, { 70.2159, 119.56894835580455 },
               { 70.2159, 119.78484835580456 }, { 70, 120 }, { 69.7841, 119.78484835580456 } },
        0xFFFFFFFF);
    b.baseDirt(firstBase, 0.7853981633974483);
    b.baseDirt(secondBase, 0);
    b.baseDirt(thirdBase, -0.7853981633974483);
    b.coachBox(firstBase, true);
    b.coachBox(thirdBase, false);
    const QPointF leftDeck(70 - 13.716000000000001, 124.572);
    const QPointF rightDeck(70 + 13.716000000000001, 124.572);
    b.zone(ringPoints(leftDeck, 0.762, 16), dirt);
    b.zone(ringPoints(rightDeck, 0.762, 16), dirt);

    // The foul lines start at the upper edge of the batter's boxes, 1.024 m from home on each
    // axis. They end 106.68 / sqrt(2) = 75.434 m out on each axis, exactly on the fence arc.
    b.line({ 68.976, 118.976 }, { -5.43415129040001, 44.56584870959999 }, 2.5);
    b.line({ 71.024, 118.976 }, { 145.4341512904, 44.56584870959999 }, 2.5);
    b.line({ 71.024, 118.976 }, firstBase, 2);
    b.line(firstBase, secondBase, 2);
    b.line(secondBase, thirdBase, 2);
    b.line(thirdBase, { 68.976, 118.976 }, 2);
    const BaseballFieldConstants constants;
    const QPointF leftBox = constants.getLeftBatterBoxPosition();
    const QPointF rightBox = constants.getRightBatterBoxPosition();
    const QPointF catcher = constants.getCatcherBoxPosition();
    b.boxLines(leftBox.x(), leftBox.y(), 0.6096, 0.9144000000000001);
    b.boxLines(rightBox.x(), rightBox.y(), 0.6096, 0.9144000000000001);
    b.boxLines(catcher.x(), catcher.y(), 0.5461, 0.5461);
    b.outline(b.coachBoxCorners(firstBase, true));
    b.outline(b.coachBoxCorners(thirdBase, false));
    b.line({ 69.695, 101.5596 }, { 70.305, 101.5596 }, 2.5);

    // Centred on home, from -135 degrees through a quarter turn to -45. fencePoint below uses the
    // same centre, radius and angles, so the line and the standing fence have to be changed
    // together.
    PerspectiveFieldArc fenceLine = m.arc(70, 120, 106.68, -2.356194, 1.570796, 3.5, false, 48);
    fenceLine.color = 0xFFFFD700;
    scene.arcs.push_back(fenceLine);
    for (const QPointF& deck : { leftDeck, rightDeck }) {
        PerspectiveFieldArc circle;
        circle.center = m.at(deck.x(), deck.y());
        // Radii are fractions of the field's length and width, hence two divisions: on 140 by 140
        // both are 0.762 / 140 = 0.00544.
        circle.radiusX = 0.762 / L;
        circle.radiusY = 0.762 / W;
        circle.startAngle = 0;
        circle.sweepAngle = 2 * pi;
        circle.strokeWidth = 1.5;
        circle.color = m.markingColor();
        circle.segments = 16;
        scene.arcs.push_back(circle);
    }

    Perspective3DStructure fence;
    fence.anchor = m.at(70, 13.319999999999993);
    // Index 0 is the left end, 12 the middle at (70, 13.32), which is also the anchor, and 24 the
    // right end; each step is 3.75 degrees.
    const auto fencePoint = [](int i) {
        const double phi = i * 1.570796 / 24 - 2.356194;
        return QPointF(70 + 106.68 * std::cos(phi), 120 + 106.68 * std::sin(phi));
    };
    for (int i = 0; i < 24; ++i) {
        const QPointF a = fencePoint(i);
        const QPointF c = fencePoint(i + 1);
        fence.faces.push_back(m.wall(a.x(), a.y(), c.x(), c.y(), 2.44, 0, 0x88006400));
    }
    for (int i = 0; i <= 24; ++i) {
        const QPointF a = fencePoint(i);
        fence.frontEdges.push_back(m.post(a.x(), a.y(), 0, 2.44, 0xFF006400, 1.5));
        // There are 25 posts but 24 spans, so the last post gets no top rail.
        if (i < 24) {
            const QPointF c = fencePoint(i + 1);
            fence.frontEdges.push_back(
                m.edge(a.x(), a.y(), c.x(), c.y(), 2.44, 2.44, 0xFFFFD700, 2.5));
        }
    }
    scene.structures.push_back(std::move(fence));

    scene.groundStyle.pattern = GroundPattern::grassStripes;
    scene.groundStyle.color = 0xFF228B22;
    scene.groundStyle.stripeWidth = 5;
    scene.groundStyle.stripeStart = 0;
    scene.groundStyle.stripeEnd = 140;
    scene.environment = PerspectiveEnvironmentStyle::outdoor();
    return scene;
}

} // namespace velmora
