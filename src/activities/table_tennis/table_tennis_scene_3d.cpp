#include "activities/table_tennis/table_tennis_scene_3d.h"

#include "data/models/field_configuration.h"

namespace velmora {

Perspective3DScene buildTableTennisScene3D(
    const FieldConfiguration& configuration, const FieldConfiguration& defaults)
{
    const auto number = [&](const char* key, double fallback) {
        return SceneProperties::number(configuration, key, fallback);
    };
    const double tl = number("tableLength", 2.74);
    const double tw = number("tableWidth", 1.525);
    const double th = number("tableHeight", 0.76);
    const double nh = number("netHeight", 0.1525);
    const double no = number("netOverhang", 0.1525);
    const double sh = number("surroundHeight", 0.75);
    const int64_t tc = SceneProperties::color(configuration, "tableColor", 0xFF1F4E9C);
    const PerspectiveSceneMetrics m(configuration, defaults.length(), defaults.width());
    const double L = m.length();
    const double W = m.width();
    const double cx = L / 2;
    const double cy = W / 2;
    const double x0 = cx - tl / 2;
    const double x1 = cx + tl / 2;
    const double y0 = cy - tw / 2;
    const double y1 = cy + tw / 2;
    constexpr int64_t floorLine = 0xFF1B2A3A;
    constexpr int64_t frame = 0xFF37474F;
    const int64_t marking = m.markingColor();

    Perspective3DScene scene;
    const double outline[4][4] = { { 0, 0, L, 0 }, { 0, W, L, W }, { 0, 0, 0, W }, { L, 0, L, W } };
    Perspective3DStructure surrounds;
    surrounds.anchor = m.at(L / 2, W / 2);
    for (const auto& s : outline) {
        PerspectiveFieldLine line = m.line(s[0], s[1], s[2], s[3], 3);
        line.color = floorLine;
        scene.lines.push_back(line);
        surrounds.faces.push_back(m.wall(s[0], s[1], s[2], s[3], sh, 0, 0xCC1B2A3A));
    }
    scene.structures.push_back(std::move(surrounds));

    Perspective3DStructure table;
    table.anchor = m.at(cx, cy);
    table.backEdges = {
        m.post(x0 + 0.15, y0 + 0.15, 0, th, frame, 3, 0.06),
        m.post(x1 - 0.15, y0 + 0.15, 0, th, frame, 3, 0.06),
        m.post(x0 + 0.15, y1 - 0.15, 0, th, frame, 3, 0.06),
        m.post(x1 - 0.15, y1 - 0.15, 0, th, frame, 3, 0.06),
    };
    table.frontEdges = {
        m.edge(x0, y0, x1, y0, th, th, marking, 1.5),
        m.edge(x0, y1, x1, y1, th, th, marking, 1.5),
        m.edge(x0, y0, x0, y1, th, th, marking, 1.5),
        m.edge(x1, y0, x1, y1, th, th, marking, 1.5),
        m.edge(x0, cy, x1, cy, th, th, marking, 0.8),
        m.edge(cx, y0 - no, cx, y1 + no, th + nh, th + nh, 0xFFFFFFFF, 2),
        m.post(cx, y0 - no, th, th + nh, frame, 2.5),
        m.post(cx, y1 + no, th, th + nh, frame, 2.5),
    };
    table.faces = {
        m.face(x0, y0, x1, y0, x0, y1, x1, y1, th, th, th, th, tc),
        m.face(cx, y0 - no, cx, y1 + no, cx, y0 - no, cx, y1 + no, th + nh, th + nh, th, th,
            0x66000000),
    };
    scene.structures.push_back(std::move(table));
    scene.groundStyle.pattern = GroundPattern::solidColor;
    scene.groundStyle.color = m.fieldColor();
    scene.environment = PerspectiveEnvironmentStyle::indoor();
    return scene;
}

} // namespace velmora
