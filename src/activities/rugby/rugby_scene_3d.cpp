/*
 * Builds the rugby pitch as a 3D scene description: labelled ground lines, goal posts, striped
 * grass and an outdoor setting. Positions are metres with x 0 on the left try line and y 0 on one
 * touchline, so the left dead-ball line lies at -10. PerspectiveSceneMetrics supplies the field
 * size and makes the lines and edges, which are collected in the returned scene.
 */
#include "activities/rugby/rugby_scene_3d.h"

#include "data/models/field_configuration.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr int64_t white = 0xFFFFFFFF;

// The posts stand 2.8 m either side of the middle, 5.6 m apart. The coloured lower pieces share
// the posts' positions and use the same value as rugbyPostBlue in the top-down renderer; change
// both to keep the views alike.
std::vector<Perspective3DEdge> goalPostEdges(const PerspectiveSceneMetrics& m, double x)
{
    const double y1 = m.width() / 2 - 2.8;
    const double y2 = m.width() / 2 + 2.8;
    return {
        m.post(x, y1, 0, 15, white, 6, 0.22),
        m.post(x, y2, 0, 15, white, 6, 0.22),
        m.edge(x, y1, x, y2, 3.4, 3.4, white, 6, 0.22),
        m.post(x, y1, 0, 2, 0xFF1565C0, 6, 0.6),
        m.post(x, y2, 0, 2, 0xFF1565C0, 6, 0.6),
    };
}

} // namespace

Perspective3DScene buildRugbyScene3D(
    const FieldConfiguration& configuration, const FieldConfiguration& defaults)
{
    const bool half = SceneProperties::flag(configuration, "halfFieldMode", false);
    const PerspectiveSceneMetrics m(configuration, defaults.length(), defaults.width(), half);
    const double L = m.length();
    const double W = m.width();
    const double halfway = L / 2;
    // Shared end of the touchlines and the grass stripes: for a 100 m field 110, or 50 in
    // half-field mode.
    const double xFar = half ? halfway : L + 10;
    // In half-field mode only what lies up to the halfway line is built.
    const auto shown = [&](double x) { return !half || x <= halfway; };
    const auto dashed = [&](double x, const char* label) {
        return m.dashedLine(x, 0, x, W, 2.5, 2.5, 5, std::nullopt, QString::fromUtf8(label));
    };

    Perspective3DScene scene;
    auto& lines = scene.lines;
    lines.push_back(m.line(-10, 0, xFar, 0, 5));
    lines.push_back(m.line(-10, W, xFar, W, 5));
    lines.push_back(m.line(0, 0, 0, W, 4, QStringLiteral("Try Line")));
    if (!half)
        lines.push_back(m.line(L, 0, L, W, 4, QStringLiteral("Try Line")));
    lines.push_back(m.line(-10, 0, -10, W, 5));
    if (!half)
        lines.push_back(m.line(L + 10, 0, L + 10, W, 5));
    lines.push_back(m.line(halfway, 0, halfway, W, 4, QStringLiteral("Halfway")));
    // Even the near lines are tested, since a short field can end before them: at length 40 the
    // halfway line is at 20 and the 22 m line is left out.
    if (shown(22))
        lines.push_back(m.line(22, 0, 22, W, 4, QStringLiteral("22m")));
    if (shown(L - 22))
        lines.push_back(m.line(L - 22, 0, L - 22, W, 4, QStringLiteral("22m")));
    lines.push_back(dashed(halfway - 10, "10m"));
    if (!half)
        lines.push_back(dashed(halfway + 10, "10m"));
    if (shown(5))
        lines.push_back(dashed(5, "5m"));
    if (shown(L - 5))
        lines.push_back(dashed(L - 5, "5m"));

    for (double x : { 5.0, 22.0, halfway - 10, halfway, halfway + 10, L - 22, L - 5 }) {
        if (half && x > halfway)
            continue;
        const double x0 = x - 2.5;
        // Marks reach 2.5 m to both sides of their line, but stop at halfway in half-field mode:
        // the one at 50 then runs from 47.5 to 50.
        const double x1 = half ? std::min(x + 2.5, halfway) : x + 2.5;
        if (x0 >= x1)
            continue;
        // Four rows, mirrored across the width: 5, 65, 15 and 55 on a 70 m wide field.
        for (double y : { 5.0, W - 5, 15.0, W - 15 })
            lines.push_back(m.line(x0, y, x1, y, 4));
    }

    scene.structures.push_back({ {}, {}, goalPostEdges(m, 0), m.at(0, W / 2) });
    if (!half)
        scene.structures.push_back({ {}, {}, goalPostEdges(m, L), m.at(L, W / 2) });

    auto& ground = scene.groundStyle;
    ground.pattern = GroundPattern::grassStripes;
    ground.color = m.fieldColor();
    ground.stripeWidth = 5;
    ground.stripeStart = -10;
    ground.stripeEnd = xFar;
    ground.stripeDirection = StripeDirection::acrossLength;
    ground.marginWidth = 5;
    scene.environment = PerspectiveEnvironmentStyle::outdoor();
    return scene;
}

} // namespace velmora
