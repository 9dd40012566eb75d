#include "activities/synchronized_swimming/synchronized_swimming_scene_3d.h"

#include "data/models/field_configuration.h"

namespace velmora {

Perspective3DScene buildSwimmingScene3D(
    const FieldConfiguration& configuration, const FieldConfiguration& defaults)
{
    const PerspectiveSceneMetrics m(configuration, defaults.length(), defaults.width());
    const double L = m.length();
    const double W = m.width();
    Perspective3DScene scene;
    scene.lines = {
        m.line(0, 0, L, 0, 3),
        m.line(0, W, L, W, 3),
        m.line(0, 0, 0, W, 3),
        m.line(L, 0, L, W, 3),
        m.line(12.5, 0, 12.5, W, 2),
    };
    const int64_t lane = withAlpha(m.markingColor(), 0.5);
    for (double y : { 2.5, 5.0, 7.5, 10.0, 15.0, 17.5 }) {
        PerspectiveFieldLine line = m.dashedLine(0, y, L, y, 1, 0, 5, std::nullopt);
        line.color = lane;
        scene.lines.push_back(line);
    }
    const int64_t cross = withAlpha(m.markingColor(), 0.6);
    for (double x : { 8.0, 16.0 }) {
        PerspectiveFieldLine line = m.dashedLine(x, 0, x, W, 1.5, 0, 5, std::nullopt);
        line.color = cross;
        scene.lines.push_back(line);
    }
    scene.groundStyle.pattern = GroundPattern::solidColor;
    scene.groundStyle.color = m.fieldColor();
    scene.environment = PerspectiveEnvironmentStyle::indoor();
    return scene;
}

} // namespace velmora
