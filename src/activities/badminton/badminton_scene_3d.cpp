/*
 * Builds the 3D badminton scene in court metres, passing each coordinate through the scene
 * metrics, which are created from the configuration and the default size. The ground lines go
 * straight into the scene, while posts, tapes, mesh and a translucent face are gathered into one
 * net structure that is moved in last.
 */
#include "activities/badminton/badminton_scene_3d.h"

#include "data/models/field_configuration.h"

namespace velmora {

Perspective3DScene buildBadmintonScene3D(
    const FieldConfiguration& configuration, const FieldConfiguration& defaults)
{
    const PerspectiveSceneMetrics m(configuration, defaults.length(), defaults.width());
    const double L = m.length();
    const double W = m.width();
    const double x = L / 2;
    constexpr int64_t mesh = 0x44DDDDDD;

    Perspective3DScene scene;
    scene.lines = {
        m.line(0, 0, L, 0, 3),
        m.line(0, W, L, W, 3),
        m.line(0, 0, 0, W, 3),
        m.line(L, 0, L, W, 3),
        m.line(0, 0.46, L, 0.46, 2),
        m.line(0, W - 0.46, L, W - 0.46, 2),
        m.line(L / 2 - 1.98, 0, L / 2 - 1.98, W, 2),
        m.line(L / 2 + 1.98, 0, L / 2 + 1.98, W, 2),
        m.line(0.76, 0, 0.76, W, 2),
        m.line(L - 0.76, 0, L - 0.76, W, 2),
        m.line(0, W / 2, L / 2 - 1.98, W / 2, 2),
        m.line(L / 2 + 1.98, W / 2, L, W / 2, 2),
        m.line(L / 2, 0, L / 2, W, 2),
    };
    Perspective3DStructure net;
    net.anchor = m.at(x, W / 2);
    net.backEdges = {
        m.post(x, 0, 0, 1.55, 0xFF555555, 4),
        m.post(x, W, 0, 1.55, 0xFF555555, 4),
    };
    net.frontEdges = {
        m.edge(x, 0, x, W, 1.55, 1.55, 0xFFFFFFFF, 3),
        m.edge(x, 0, x, W, 0.79, 0.79, 0xFFDDDDDD, 1.5),
    };
    // Four horizontal strands split the 0.76 m between the lower edge (0.79) and the top (1.55)
    // into five equal gaps: 0.942, 1.094, 1.246 and 1.398 m.
    for (int k = 1; k <= 4; ++k) {
        const double h = k * 0.76 / 5 + 0.79;
        net.frontEdges.push_back(m.edge(x, 0, x, W, h, h, mesh, 0.8));
    }
    // The small tolerance keeps a strand at the far sideline when repeated additions of 0.3
    // overshoot W slightly.
    for (double y = 0; y <= W + 0.000001; y += 0.3)
        net.frontEdges.push_back(m.post(x, y, 0.79, 1.55, mesh, 0.6));
    net.faces = { m.face(x, 0, x, W, x, 0, x, W, 1.55, 1.55, 0.79, 0.79, 0x55000000) };
    scene.structures.push_back(std::move(net));
    scene.groundStyle.pattern = GroundPattern::solidColor;
    scene.groundStyle.color = m.fieldColor();
    scene.environment = PerspectiveEnvironmentStyle::indoor();
    return scene;
}

} // namespace velmora
