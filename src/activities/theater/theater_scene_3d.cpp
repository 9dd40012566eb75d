/*
 * Lays out the stage as 3D scene data in metres: the border follows the configured length and
 * width, while the curtain, the dashed rows and the centre mark stay at fixed coordinates whatever
 * the size.
 */
#include "activities/theater/theater_scene_3d.h"

#include "data/models/field_configuration.h"

namespace velmora {

Perspective3DScene buildTheaterScene3D(
    const FieldConfiguration& configuration, const FieldConfiguration& defaults)
{
    const PerspectiveSceneMetrics m(configuration, defaults.length(), defaults.width());
    const double L = m.length();
    const double W = m.width();
    Perspective3DScene scene;
    // The last two lines cross at (7.5, 5), each reaching 0.6 m either way; the circle below
    // shares that point, so move all three together.
    scene.lines = {
        m.line(0, 0, L, 0, 2.5),
        m.line(0, W, L, W, 2.5),
        m.line(0, 0, 0, W, 2.5),
        m.line(L, 0, L, W, 2.5),
        m.line(0, 1, L, 1, 3, QStringLiteral("Curtain")),
        m.dashedLine(0, 3, L, 3, 1.5, 0, 5, std::nullopt, QStringLiteral("Downstage")),
        m.dashedLine(0, 6.5, L, 6.5, 1.5, 0, 5, std::nullopt, QStringLiteral("Center Stage")),
        m.line(6.9, 5, 8.1, 5, 1.5),
        m.line(7.5, 4.4, 7.5, 5.6, 1.5),
    };
    scene.arcs = { m.circle(7.5, 5, 0.4, 1.5) };
    scene.groundStyle.pattern = GroundPattern::solidColor;
    scene.groundStyle.color = m.fieldColor();
    scene.environment = PerspectiveEnvironmentStyle::stage();
    return scene;
}

} // namespace velmora
