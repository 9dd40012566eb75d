/*
 * Turns a handball field configuration into the primitives of a 3D scene: lines, arcs, ground
 * zones and goal frames. Coordinates are worked out in court metres, x along the length and y
 * across the width, and one metrics object turns them into primitives. Half-field mode ends the
 * sidelines at the centre line and leaves out what lies beyond it.
 */
#include "activities/handball/handball_scene_3d.h"

#include "data/models/field_configuration.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {

Perspective3DScene buildHandballScene3D(
    const FieldConfiguration& configuration, const FieldConfiguration& defaults)
{
    using std::numbers::pi;
    const bool half = SceneProperties::flag(configuration, "halfFieldMode", false);
    const bool showGoalAreas = SceneProperties::flag(configuration, "showGoalAreas", true);
    const int64_t goalAreaColor
        = SceneProperties::color(configuration, "goalAreaColor", 0xFFFF9500);
    const PerspectiveSceneMetrics m(configuration, defaults.length(), defaults.width(), half);
    const double L = m.length();
    const double W = m.width();
    // A and B are the y positions of the goal posts, 3 m apart about the middle: a width of 20
    // gives 8.5 and 11.5.
    const double A = (W - 3) / 2;
    const double B = (W + 3) / 2;
    const double xFar = half ? L / 2 : L;
    // On a 40 m court in half-field mode the line at L - 6 = 34 lies past 20 and is dropped; on a
    // full court everything passes.
    const auto shown = [&](double x) { return !half || x <= L / 2; };

    Perspective3DScene scene;
    auto& lines = scene.lines;
    lines.push_back(m.line(0, 0, xFar, 0, 3));
    lines.push_back(m.line(0, W, xFar, W, 3));
    lines.push_back(m.line(0, 0, 0, W, 3));
    if (!half)
        lines.push_back(m.line(L, 0, L, W, 3));
    // In half-field mode this line closes the court on the right, as the goal line at L is not
    // drawn.
    lines.push_back(m.line(L / 2, 0, L / 2, W, 2, QStringLiteral("Center")));
    lines.push_back(m.line(6, A, 6, B, 2));
    if (shown(L - 6))
        lines.push_back(m.line(L - 6, A, L - 6, B, 2));
    lines.push_back(m.dashedLine(9, A, 9, B, 2, 0, 0.25, 0.5));
    if (shown(L - 9))
        lines.push_back(m.dashedLine(L - 9, A, L - 9, B, 2, 0, 0.25, 0.5));
    lines.push_back(m.line(7, 9.5, 7, 10.5, 2));
    if (shown(L - 7))
        lines.push_back(m.line(L - 7, 9.5, L - 7, 10.5, 2));
    lines.push_back(m.line(4, 9.925, 4, 10.075, 2));
    if (shown(L - 4))
        lines.push_back(m.line(L - 4, 9.925, L - 4, 10.075, 2));
    lines.push_back(m.line(L / 2 - 4.5, W, L / 2 - 4.5, W - 0.15, 2));
    if (!half)
        lines.push_back(m.line(L / 2 + 4.5, W, L / 2 + 4.5, W - 0.15, 2));

    // The angle at which a 9 m arc round a post meets the sideline: A = 8.5 gives asin(0.944),
    // about 71 degrees. With A above 9 the arc cannot reach the sideline; the clamp then gives a
    // full quarter turn, where asin would return NaN.
    const double s = std::asin(std::clamp(A / 9, 0.0, 1.0));
    const double s2 = std::asin(std::clamp((W - B) / 9, 0.0, 1.0));
    auto& arcs = scene.arcs;
    arcs.push_back(m.arc(0, A, 6, 0, -pi / 2, 2));
    arcs.push_back(m.arc(0, B, 6, 0, pi / 2, 2));
    if (!half) {
        arcs.push_back(m.arc(L, B, 6, pi, -pi / 2, 2));
        arcs.push_back(m.arc(L, A, 6, pi, pi / 2, 2));
    }
    arcs.push_back(m.arc(0, A, 9, 0, -s, 2, true));
    arcs.push_back(m.arc(0, B, 9, 0, s2, 2, true));
    if (!half) {
        arcs.push_back(m.arc(L, B, 9, pi, -s2, 2, true));
        arcs.push_back(m.arc(L, A, 9, pi, s, 2, true));
    }

    std::vector<QPointF> spot;
    for (int i = 0; i < 12; ++i) {
        const double a = i * 2 * pi / 12;
        spot.emplace_back(L / 2 + 0.1 * std::cos(a), W / 2 + 0.1 * std::sin(a));
    }
    scene.groundZones.push_back(m.zone(spot, m.markingColor()));
    const auto goalArea = [&](double x, double upperStart, double lowerStart, double direction) {
        std::vector<QPointF> points;
        for (int i = 0; i <= 16; ++i) {
            const double a = upperStart + direction * i * (pi / 2) / 16;
            points.emplace_back(x + 6 * std::cos(a), B + 6 * std::sin(a));
        }
        // The first arc ends on the goal line and this one starts there, ending level with the
        // other post, so closing the polygon draws the straight 3 m front. Run the other way, the
        // outline would cross itself.
        for (int i = 0; i <= 16; ++i) {
            const double a = lowerStart + direction * i * (pi / 2) / 16;
            points.emplace_back(x + 6 * std::cos(a), A + 6 * std::sin(a));
        }
        return m.zone(points, goalAreaColor);
    };
    if (showGoalAreas) {
        scene.groundZones.push_back(goalArea(0, 0, -pi / 2, 1));
        if (shown(L - 6))
            scene.groundZones.push_back(goalArea(L, pi, -pi / 2, -1));
    }

    // g is the x of the goal line and k that of the rear frame, 1 m outside the court: -1 on the
    // left, L + 1 on the right.
    const auto goal = [&](double g, double k) {
        constexpr int64_t red = 0xFFD32F2F;
        constexpr int64_t grey = 0xFF757575;
        return std::vector<Perspective3DEdge> {
            m.post(g, A, 0, 2, red, 4),
            m.post(g, B, 0, 2, red, 4),
            m.edge(g, A, g, B, 2, 2, red, 4),
            m.post(k, A, 0, 2, grey, 3),
            m.post(k, B, 0, 2, grey, 3),
            m.edge(k, A, k, B, 2, 2, grey, 3),
            m.edge(g, A, k, A, 2, 2, grey, 2.5),
            m.edge(g, B, k, B, 2, 2, grey, 2.5),
            m.edge(g, A, k, A, 0, 0, grey, 2.5),
            m.edge(g, B, k, B, 0, 0, grey, 2.5),
        };
    };
    scene.structures.push_back({ {}, {}, goal(0, -1), m.at(0, W / 2) });
    if (!half)
        scene.structures.push_back({ {}, {}, goal(L, L + 1), m.at(L, W / 2) });

    scene.groundStyle.pattern = GroundPattern::solidColor;
    scene.groundStyle.color = m.fieldColor();
    scene.environment = PerspectiveEnvironmentStyle::indoor();
    return scene;
}

} // namespace velmora
