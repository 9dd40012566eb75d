#include "activities/soccer/soccer_scene_3d.h"

#include "data/models/field_configuration.h"

#include <numbers>

namespace velmora {

namespace {

std::vector<Perspective3DEdge> soccerGoalEdges(
    const PerspectiveSceneMetrics& m, double back, double goalLine)
{
    constexpr int64_t white = 0xFFFFFFFF;
    constexpr int64_t grey = 0xFFBDBDBD;
    const double g = goalLine;
    const double k = back;
    const double y1 = m.width() / 2 - 3.66;
    const double y2 = m.width() / 2 + 3.66;
    return {
        m.post(g, y1, 0, 2.44, white, 3),
        m.post(g, y2, 0, 2.44, white, 3),
        m.edge(g, y1, g, y2, 2.44, 2.44, white, 3.5),
        m.post(k, y1, 0, 2.44, grey, 2.5),
        m.post(k, y2, 0, 2.44, grey, 2.5),
        m.edge(k, y1, k, y2, 2.44, 2.44, grey, 3),
        m.edge(g, y1, k, y1, 2.44, 2.44, grey, 2.5),
        m.edge(g, y2, k, y2, 2.44, 2.44, grey, 2.5),
        m.edge(g, y1, k, y1, 0, 0, grey, 2),
        m.edge(g, y2, k, y2, 0, 0, grey, 2),
    };
}

} // namespace

Perspective3DScene buildSoccerScene3D(
    const FieldConfiguration& configuration, const FieldConfiguration& defaults)
{
    using std::numbers::pi;
    const PerspectiveSceneMetrics m(configuration, defaults.length(), defaults.width());
    const double L = m.length();
    const double W = m.width();
    const double P = (W - 40.3) / 2;
    const double Q = (W - 18.3) / 2;

    Perspective3DScene scene;
    scene.lines = {
        m.line(0, 0, L, 0, 3),
        m.line(0, W, L, W, 3),
        m.line(0, 0, 0, W, 3),
        m.line(L, 0, L, W, 3),
        m.line(L / 2, 0, L / 2, W, 2.5, QStringLiteral("Halfway")),
        m.line(16.5, P, 16.5, P + 40.3, 2),
        m.line(0, P, 16.5, P, 2),
        m.line(0, P + 40.3, 16.5, P + 40.3, 2),
        m.line(L - 16.5, P, L - 16.5, P + 40.3, 2),
        m.line(L, P, L - 16.5, P, 2),
        m.line(L, P + 40.3, L - 16.5, P + 40.3, 2),
        m.line(5.5, Q, 5.5, Q + 18.3, 2),
        m.line(0, Q, 5.5, Q, 2),
        m.line(0, Q + 18.3, 5.5, Q + 18.3, 2),
        m.line(L - 5.5, Q, L - 5.5, Q + 18.3, 2),
        m.line(L, Q, L - 5.5, Q, 2),
        m.line(L, Q + 18.3, L - 5.5, Q + 18.3, 2),
    };
    scene.arcs = {
        m.circle(L / 2, W / 2, 9.15, 2),
        m.arc(11, W / 2, 9.15, -0.93, 1.86, 2),
        m.arc(L - 11, W / 2, 9.15, 2.211592653589793, 1.86, 2),
        m.arc(0, 0, 1, 0, pi / 2, 2),
        m.arc(0, W, 1, -pi / 2, pi / 2, 2),
        m.arc(L, 0, 1, pi / 2, pi / 2, 2),
        m.arc(L, W, 1, pi, pi / 2, 2),
    };
    scene.structures.push_back({ {}, {}, soccerGoalEdges(m, -2, 0), m.at(0, W / 2) });
    scene.structures.push_back({ {}, {}, soccerGoalEdges(m, L + 2, L), m.at(L, W / 2) });

    auto& ground = scene.groundStyle;
    ground.pattern = GroundPattern::grassStripes;
    ground.color = m.fieldColor();
    ground.stripeWidth = 5;
    ground.stripeStart = 0;
    ground.stripeEnd = L;
    ground.stripeDirection = StripeDirection::alongLength;
    ground.centeredStripes = true;
    scene.environment = PerspectiveEnvironmentStyle::outdoor();
    return scene;
}

} // namespace velmora
