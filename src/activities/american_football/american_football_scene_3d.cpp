/*
 * Builds the 3D scene of the gridiron: flat lines, goal-post structures, striped ground and an
 * outdoor setting. Positions are metres from one end of the left goal line, so the left end line
 * lies at -E and the right one at L + E. Half mode cuts the sidelines, yard lines and stripes at L
 * / 2 and leaves out the right-hand goal line, end line and post.
 */
#include "activities/american_football/american_football_scene_3d.h"

#include "data/models/field_configuration.h"

namespace velmora {

Perspective3DScene buildFootballScene3D(
    const FieldConfiguration& configuration, const FieldConfiguration& defaults)
{
    const auto number = [&](const char* key, double fallback) {
        return SceneProperties::number(configuration, key, fallback);
    };
    const double E = number("endZoneDepth", 9.144);
    const double S = number("yardLineSpacing", 4.572);
    const double G = number("goalPostWidth", 5.639);
    const double H = number("crossbarHeight", 3.048);
    const double U = number("uprightHeight", 10.668);
    const bool half = SceneProperties::flag(configuration, "halfFieldMode", false);
    const PerspectiveSceneMetrics m(configuration, defaults.length(), defaults.width(), half);
    const double L = m.length();
    const double W = m.width();
    const double xFar = half ? L / 2 : L + E;

    Perspective3DScene scene;
    auto& lines = scene.lines;
    lines.push_back(m.line(-E, 0, xFar, 0, 4));
    lines.push_back(m.line(-E, W, xFar, W, 4));
    lines.push_back(m.line(-E, 0, -E, W, 4));
    lines.push_back(m.line(0, 0, 0, W, 4, QStringLiteral("Goal Line")));
    if (!half) {
        lines.push_back(m.line(L, 0, L, W, 4, QStringLiteral("Goal Line")));
        lines.push_back(m.line(L + E, 0, L + E, W, 4));
    }
    // Repeated addition, as the yard lines are counted on the board; a spacing that is not
    // positive would never end the run.
    if (S > 0) {
        // The slack keeps the right goal line, already added, from being doubled when the
        // additions fall just short of L. By default a full field gets 19 lines, the last near x =
        // 86.868.
        for (double x = S; x < L - 0.000001; x += S) {
            if (half && x > L / 2)
                break;
            lines.push_back(m.line(x, 0, x, W, 1.5));
        }
    }

    // The parts stack by height: a blue section up to 0.6 H, the stem to H, the crossbar at H and
    // the uprights from H to H + U. By default those heights are 1.8288, 3.048 and 13.716 m.
    const auto goalPost = [&](double x) {
        constexpr int64_t gold = 0xFFFFC107;
        return std::vector<Perspective3DEdge> {
            m.post(x, W / 2, 0, 0.6 * H, 0xFF1565C0, 6, 0.6),
            m.post(x, W / 2, 0, H, gold, 6, 0.22),
            m.edge(x, W / 2 - G / 2, x, W / 2 + G / 2, H, H, gold, 6, 0.22),
            m.post(x, W / 2 - G / 2, H, H + U, gold, 6, 0.16),
            m.post(x, W / 2 + G / 2, H, H + U, gold, 6, 0.16),
        };
    };
    scene.structures.push_back({ {}, {}, goalPost(-E), m.at(-E, W / 2) });
    if (!half)
        scene.structures.push_back({ {}, {}, goalPost(L + E), m.at(L + E, W / 2) });

    auto& ground = scene.groundStyle;
    ground.pattern = GroundPattern::grassStripes;
    ground.color = m.fieldColor();
    // Stripes share the yard-line spacing and start on the goal line, so their edges meet the yard
    // lines.
    ground.stripeWidth = S;
    ground.stripeStart = 0;
    ground.stripeEnd = half ? L / 2 : L;
    ground.stripeDirection = StripeDirection::acrossLength;
    scene.environment = PerspectiveEnvironmentStyle::outdoor();
    return scene;
}

} // namespace velmora
