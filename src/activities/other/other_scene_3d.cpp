/*
 * Builds the 3D view of the free field: four border lines, the major grid inside them, a
 * single-colour ground and an outdoor setting. The grid depends on "majorGridSpacing" alone.
 */
#include "activities/other/other_scene_3d.h"

#include "data/models/field_configuration.h"

#include <cmath>

namespace velmora {

Perspective3DScene buildGenericScene3D(
    const FieldConfiguration& configuration, const FieldConfiguration& defaults)
{
    const double s = SceneProperties::number(configuration, "majorGridSpacing", 50);
    const PerspectiveSceneMetrics m(configuration, defaults.length(), defaults.width());
    const double L = m.length();
    const double W = m.width();
    Perspective3DScene scene;
    scene.lines = {
        m.line(0, 0, L, 0, 3),
        m.line(0, W, L, W, 3),
        m.line(0, 0, 0, W, 3),
        m.line(L, 0, L, W, 3),
    };
    const int64_t grid = withAlpha(m.markingColor(), 0.4);
    const auto gridLine = [&](double x1, double y1, double x2, double y2) {
        PerspectiveFieldLine line = m.line(x1, y1, x2, y2, 1.5);
        // Replaces the colour that m.line() set, so the grid looks fainter than the border.
        line.color = grid;
        scene.lines.push_back(line);
    };
    // A spacing too small to advance a double would never end the run.
    if (s > 0 && std::isfinite(s)) {
        // Starts one spacing in and stops short of the far edge, where the border already runs:
        // 400 m at 50 gives lines at 50 to 350.
        for (double x = s; x < L - 0.000001 && x + s > x; x += s)
            gridLine(x, 0, x, W);
        for (double y = s; y < W - 0.000001 && y + s > y; y += s)
            gridLine(0, y, L, y);
    }
    scene.groundStyle.pattern = GroundPattern::solidColor;
    scene.groundStyle.color = m.fieldColor();
    scene.environment = PerspectiveEnvironmentStyle::outdoor();
    return scene;
}

} // namespace velmora
