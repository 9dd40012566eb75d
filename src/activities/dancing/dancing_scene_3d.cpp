/*
 * Builds the first-person view of the dance floor, with its border taken from the metrics' length
 * and width, its inner marks at fixed coordinates, and an indoor wooden ground.
 */
#include "activities/dancing/dancing_scene_3d.h"

#include "data/models/field_configuration.h"

namespace velmora {

Perspective3DScene buildDancingScene3D(
    const FieldConfiguration& configuration, const FieldConfiguration& defaults)
{
    const PerspectiveSceneMetrics m(configuration, defaults.length(), defaults.width());
    const double L = m.length();
    const double W = m.width();
    // The zone lines and centre marks stand where they belong on the standard 20 x 16 floor.
    Perspective3DScene scene;
    // The first four lines are the border and follow L and W. With L = 24 the far edge moves to
    // 24, while the centre line stays at x = 10.
    scene.lines = {
        m.line(0, 0, L, 0, 2.5),
        m.line(0, W, L, W, 2.5),
        m.line(0, 0, 0, W, 2.5),
        m.line(L, 0, L, W, 2.5),
        m.line(0, 8, L, 8, 1.5),
        m.line(10, 0, 10, W, 1.5),
        m.dashedLine(0, 5, L, 5, 1.5, 0, 5, std::nullopt, QStringLiteral("Front Zone")),
        m.dashedLine(0, 10, L, 10, 1.5, 0, 5, std::nullopt, QStringLiteral("Mid Zone")),
    };
    scene.arcs = { m.circle(10, 8, 0.5, 1.5) };
    scene.groundStyle.pattern = GroundPattern::woodFloor;
    scene.groundStyle.color = m.fieldColor();
    scene.environment = PerspectiveEnvironmentStyle::indoor();
    return scene;
}

} // namespace velmora
