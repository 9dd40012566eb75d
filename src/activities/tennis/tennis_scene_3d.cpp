/*
 * Builds the 3D tennis court in metres: floor lines first, then the net as a single structure,
 * then the ground colour and outdoor surroundings. The outline follows the configured length and
 * width, while alleys, service lines and net heights are fixed distances measured from the edges
 * or the middle.
 */
#include "activities/tennis/tennis_scene_3d.h"

#include "data/models/field_configuration.h"

namespace velmora {

Perspective3DScene buildTennisScene3D(
    const FieldConfiguration& configuration, const FieldConfiguration& defaults)
{
    const PerspectiveSceneMetrics m(configuration, defaults.length(), defaults.width());
    const double L = m.length();
    const double W = m.width();
    const double x = L / 2;
    constexpr int64_t mesh = 0x44DDDDDD;

    Perspective3DScene scene;
    // The service lines lie 6.4 m either side of the net and stop at the singles sidelines, 1.37 m
    // in from each edge.
    scene.lines = {
        m.line(0, 0, 0, W, 3),
        m.line(L, 0, L, W, 3),
        m.line(0, 0, L, 0, 3),
        m.line(0, W, L, W, 3),
        m.line(0, 1.37, L, 1.37, 2),
        m.line(0, W - 1.37, L, W - 1.37, 2),
        m.line(L / 2 - 6.4, 1.37, L / 2 - 6.4, W - 1.37, 2),
        m.line(L / 2 + 6.4, 1.37, L / 2 + 6.4, W - 1.37, 2),
        m.line(L / 2 - 6.4, W / 2, L / 2 + 6.4, W / 2, 2),
        m.line(L / 2, 0, L / 2, W, 2),
        m.line(0, W / 2 - 0.05, 0, W / 2 + 0.05, 2),
        m.line(L, W / 2 - 0.05, L, W / 2 + 0.05, 2),
    };
    Perspective3DStructure net;
    net.anchor = m.at(x, W / 2);
    net.backEdges = {
        m.post(x, -0.914, 0, 1.07, 0xFF555555, 4),
        m.post(x, W + 0.914, 0, 1.07, 0xFF555555, 4),
    };
    net.frontEdges = {
        m.edge(x, -0.914, x, W + 0.914, 1.07, 1.07, 0xFFFFFFFF, 3.5),
        m.edge(x, -0.914, x, W + 0.914, 0.07, 0.07, 0xFFDDDDDD, 2),
    };
    // Six strands split the metre between the lower cord at 0.07 and the top at 1.07 into
    // sevenths, from 0.213 up to 0.927. A seventh strand would fall on the top cord.
    for (int k = 1; k <= 6; ++k) {
        const double h = k / 7.0 + 0.07;
        net.frontEdges.push_back(m.edge(x, -0.914, x, W + 0.914, h, h, mesh, 1));
    }
    // Upright strands start at one post and follow every 0.3 m. For a width of 10.97 that makes
    // 43, the last at 11.686, just short of the far post at 11.884.
    for (double y = -0.914; y <= W + 0.914; y += 0.3)
        net.frontEdges.push_back(m.post(x, y, 0.07, 1.07, mesh, 0.8));
    net.faces = { m.face(
        x, -0.914, x, W + 0.914, x, -0.914, x, W + 0.914, 1.07, 1.07, 0.07, 0.07, 0x55000000) };
    scene.structures.push_back(std::move(net));
    scene.groundStyle.pattern = GroundPattern::solidColor;
    scene.groundStyle.color = m.fieldColor();
    scene.environment = PerspectiveEnvironmentStyle::outdoor();
    return scene;
}

} // namespace velmora
