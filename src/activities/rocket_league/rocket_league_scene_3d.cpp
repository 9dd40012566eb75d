/*
 * Builds a perspective arena from lines, an arc, ground zones and goal frames. Everything is
 * worked out in pitch coordinates, with x running from the blue goal line at 0 to the orange one
 * at L and y from 0 to W, so the blue goal lies at negative x. One metrics object, made first from
 * the configuration and the defaults, turns these coordinates into scene elements. Half-field mode
 * skips each orange piece and stops the centre circle and ground stripes at the halfway line.
 */
#include "activities/rocket_league/rocket_league_scene_3d.h"

#include "data/models/field_configuration.h"

#include <cmath>
#include <numbers>

namespace velmora {

namespace {

constexpr int64_t blue = 0xFF1565C0;
constexpr int64_t orange = 0xFFE65100;
constexpr int64_t trimGold = 0xFFB8A060;
constexpr int64_t frameGrey = 0xFF888888;
constexpr double goalHeight = 6.42;
using std::numbers::pi;

Perspective3DStructure goalStructure(const PerspectiveSceneMetrics& m, int64_t teamColor, double y1,
    double depth, double y0, double goalLine)
{
    const double gx = goalLine;
    const double bx = gx + depth;
    const double h = goalHeight;
    Perspective3DStructure goal;
    goal.anchor = m.at(bx, (y0 + y1) / 2);
    goal.backEdges = {
        m.post(gx, y0, 0, h, frameGrey, 3),
        m.post(bx, y0, 0, h, frameGrey, 3),
        m.post(gx, y1, 0, h, frameGrey, 3),
        m.post(bx, y1, 0, h, frameGrey, 3),
        m.edge(bx, y0, bx, y1, 0, 0, frameGrey, 2),
    };
    goal.frontEdges = {
        m.edge(gx, y0, gx, y1, h, h, teamColor, 3.5),
        m.edge(bx, y0, bx, y1, h, h, frameGrey, 3),
        m.edge(gx, y0, bx, y0, h, h, frameGrey, 2.5),
        m.edge(gx, y1, bx, y1, h, h, frameGrey, 2.5),
    };
    // Net lines across the back at sixths of the height, 1.07 to 5.35; the sixth would fall on the
    // top bar already added at 6.42.
    for (int i = 1; i <= 5; ++i) {
        const double hi = i * h / 6;
        goal.frontEdges.push_back(m.edge(bx, y0, bx, y1, hi, hi, 0x44CCCCCC, 1));
    }
    goal.faces = { m.wall(bx, y0, bx, y1, h, 0, withAlpha(teamColor, 0.15)) };
    return goal;
}

} // namespace

Perspective3DScene buildRocketLeagueScene3D(
    const FieldConfiguration& configuration, const FieldConfiguration& defaults)
{
    // In half-field mode the camera takes one unit of x as half the length, so the arena is
    // normalised by L / 2 and only the blue half up to the halfway line is built.
    const bool half = SceneProperties::flag(configuration, "halfFieldMode", false);
    const PerspectiveSceneMetrics m(configuration, defaults.length(), defaults.width(), half);
    const double L = m.length();
    const double W = m.width();
    // The corner cut and the goal width of 17.86 equal the flat renderer's fallback values, so the
    // two views agree when those settings are absent.
    const double c = 11.52;
    const double y0 = (W - 17.86) / 2;
    const double y1 = y0 + 17.86;
    const QPointF p0(c, 0), p1(L - c, 0), p2(L, c), p3(L, W - c), p4(L - c, W), p5(c, W),
        p6(0, W - c), p7(0, c);
    // These points split the long edges, so each team's colour ends exactly at halfway.
    const QPointF halfLow(L / 2, 0), halfHigh(L / 2, W);

    Perspective3DScene scene;
    const auto line = [&](QPointF a, QPointF b, double stroke, int64_t color) {
        PerspectiveFieldLine result = m.line(a.x(), a.y(), b.x(), b.y(), stroke);
        result.color = color;
        scene.lines.push_back(result);
    };
    line(p0, halfLow, 3, blue);
    if (!half) {
        line(halfLow, p1, 3, orange);
        line(p1, p2, 3, orange);
        line(p2, p3, 3, orange);
        line(p3, p4, 3, orange);
        line(p4, halfHigh, 3, orange);
    }
    line(halfHigh, p5, 3, blue);
    line(p5, p6, 3, blue);
    line(p6, p7, 3, blue);
    line(p7, p0, 3, blue);
    line(halfLow, halfHigh, 3, trimGold);
    // The stripe starts 20 from the goal line and ends on the circle of radius 10, so it runs
    // forwards only while L exceeds 60.
    line({ 20, W / 2 }, { L / 2 - 10, W / 2 }, 2.5, trimGold);
    if (!half)
        line({ L / 2 + 10, W / 2 }, { L - 20, W / 2 }, 2.5, trimGold);
    line({ -8.8, y0 }, { -8.8, y1 }, 2.5, blue);
    line({ -8.8, y0 }, { 0, y0 }, 2.5, blue);
    line({ -8.8, y1 }, { 0, y1 }, 2.5, blue);
    if (!half) {
        line({ L + 8.8, y0 }, { L + 8.8, y1 }, 2.5, orange);
        line({ L, y0 }, { L + 8.8, y0 }, 2.5, orange);
        line({ L, y1 }, { L + 8.8, y1 }, 2.5, orange);
    }

    constexpr double quarter = 1.5707963267948966;
    PerspectiveFieldArc circle = half
        ? m.arc(L / 2, W / 2, 10, quarter, 2 * quarter, 2.5, false, 48)
        : m.arc(L / 2, W / 2, 10, 0, 2 * pi, 2.5, false, 48);
    circle.color = trimGold;
    scene.arcs.push_back(circle);

    scene.groundZones.push_back(
        m.zone({ p7, p0, halfLow, halfHigh, p5, p6 }, withAlpha(blue, 0.08)));
    if (!half)
        scene.groundZones.push_back(
            m.zone({ halfLow, p1, p2, p3, p4, halfHigh }, withAlpha(orange, 0.08)));
    std::vector<QPointF> disc;
    if (half) {
        // Sixteen steps of 11.25 degrees sweep from 90 to 270 degrees, where the cosine isn't
        // positive, keeping the disc on the blue side; including both ends puts its straight edge
        // on the halfway line.
        for (int i = 0; i <= 16; ++i) {
            const double theta = quarter + i * (2 * pi) / 32;
            disc.emplace_back(L / 2 + 10 * std::cos(theta), W / 2 + 10 * std::sin(theta));
        }
    } else {
        for (int i = 0; i <= 32; ++i) {
            const double theta = i * (2 * pi) / 32;
            disc.emplace_back(L / 2 + 10 * std::cos(theta), W / 2 + 10 * std::sin(theta));
        }
    }
    scene.groundZones.push_back(m.zone(disc, 0xFF1A1A1A));
    scene.groundZones.push_back(
        m.zone({ { -8.8, y0 }, { 0, y0 }, { 0, y1 }, { -8.8, y1 } }, withAlpha(blue, 0.25)));
    if (!half)
        scene.groundZones.push_back(m.zone(
            { { L, y0 }, { L + 8.8, y0 }, { L + 8.8, y1 }, { L, y1 } }, withAlpha(orange, 0.25)));

    scene.structures.push_back(goalStructure(m, blue, y1, -8.8, y0, 0));
    if (!half)
        scene.structures.push_back(goalStructure(m, orange, y1, 8.8, y0, L));

    scene.groundStyle.pattern = GroundPattern::grassStripes;
    scene.groundStyle.color = 0xFF4A7A3D;
    scene.groundStyle.stripeWidth = 8;
    scene.groundStyle.stripeStart = 0;
    scene.groundStyle.stripeEnd = half ? L / 2 : L;
    scene.environment = PerspectiveEnvironmentStyle::indoor();
    return scene;
}

} // namespace velmora
