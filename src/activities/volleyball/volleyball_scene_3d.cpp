/*
 * Builds the volleyball court as 3D scene data, using the metrics object to turn metre coordinates
 * into lines, zones and net parts. The net is assembled as a separate structure and then moved
 * into the scene, so everything belonging to it must be added before that move.
 */
#include "activities/volleyball/volleyball_scene_3d.h"

#include "activities/volleyball/volleyball_field_constants.h"
#include "data/models/field_configuration.h"

namespace velmora {

Perspective3DScene buildVolleyballScene3D(
    const FieldConfiguration& configuration, const FieldConfiguration& defaults)
{
    const int64_t zoneColor = SceneProperties::color(configuration, "attackZoneColor", 0xFF80D4FF);
    const PerspectiveSceneMetrics m(configuration, defaults.length(), defaults.width());
    const double L = m.length();
    const double W = m.width();
    // The net and attack lines sit at fixed metres, centred on the standard 18 m court.
    const double bottom = 2.43 - 1.0;
    constexpr int64_t mesh = 0x44DDDDDD;

    Perspective3DScene scene;
    scene.lines = {
        m.line(0, 0, L, 0, 3),
        m.line(0, W, L, W, 3),
        m.line(0, 0, 0, W, 3),
        m.line(L, 0, L, W, 3),
        m.line(9, 0, 9, W, 2.5, QStringLiteral("Center")),
        m.line(6, 0, 6, W, 2),
        m.line(12, 0, 12, W, 2),
    };
    Perspective3DStructure net;
    net.anchor = m.at(9, W / 2);
    net.backEdges = {
        m.post(9, -0.25, 0, 2.8, 0xFF555555, 4),
        m.post(9, W + 0.25, 0, 2.8, 0xFF555555, 4),
    };
    // The face and both tapes reach 0.25 m past each sideline to meet the posts, 9.5 m in all when
    // W is 9.
    net.faces = { m.face(
        9, -0.25, 9, W + 0.25, 9, -0.25, 9, W + 0.25, 2.43, 2.43, bottom, bottom, 0x55000000) };
    net.frontEdges = {
        m.edge(9, -0.25, 9, W + 0.25, 2.43, 2.43, 0xFFFFFFFF, 3.5),
        m.edge(9, -0.25, 9, W + 0.25, bottom, bottom, 0xFFDDDDDD, 2),
    };
    // Eight strands divide the 1 m of net into nine equal gaps, from about 1.54 to 2.32 m, leaving
    // the edges to the tapes.
    for (int k = 1; k <= 8; ++k) {
        const double h = k / 9.0 + bottom;
        net.frontEdges.push_back(m.edge(9, 0, 9, W, h, h, mesh, 1));
    }
    // Steps of 0.25 add up exactly in binary, so the strand at y = W is not lost to rounding: W =
    // 9 gives 37.
    for (double y = 0; y <= W; y += 0.25)
        net.frontEdges.push_back(m.post(9, y, bottom, 2.43, mesh, 0.8));
    scene.structures.push_back(std::move(net));
    // The attack lines above repeat these values as 6 and 12; change both or the zones leave their
    // lines.
    constexpr double left = VolleyballFieldConstants::leftAttackLineX;
    constexpr double right = VolleyballFieldConstants::rightAttackLineX;
    scene.groundZones = {
        m.zone({ { left, 0 }, { 9, 0 }, { 9, W }, { left, W } }, zoneColor),
        m.zone({ { 9, 0 }, { right, 0 }, { right, W }, { 9, W } }, zoneColor),
    };
    scene.groundStyle.pattern = GroundPattern::solidColor;
    scene.groundStyle.color = m.fieldColor();
    scene.environment = PerspectiveEnvironmentStyle::indoor();
    return scene;
}

} // namespace velmora
