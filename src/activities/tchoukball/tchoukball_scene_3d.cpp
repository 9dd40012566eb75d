/*
 * Builds the 3D tchoukball court in metres, with x along the length and y across the width. Length
 * and width come from the metrics object, which also makes the lines, arcs, zones and edges. The
 * floor markings are filled in first, then one leaning rebounder frame per end, then the floor
 * colour and indoor surroundings.
 */
#include "activities/tchoukball/tchoukball_scene_3d.h"

#include "data/models/field_configuration.h"

#include <cmath>
#include <numbers>

namespace velmora {

Perspective3DScene buildTchoukballScene3D(
    const FieldConfiguration& configuration, const FieldConfiguration& defaults)
{
    using std::numbers::pi;
    const PerspectiveSceneMetrics m(configuration, defaults.length(), defaults.width());
    const double L = m.length();
    const double W = m.width();
    // The frames lean at 55 degrees, one metre from foot to top.
    const double c = 0.5735764363510462;
    // c and h are the cosine and sine of 55 degrees, so a frame one metre long reaches 0.574 m
    // back and 0.819 m up.
    const double h = 0.8191520442889918;
    // The frame is one metre wide and centred on the end line: from 7.5 to 8.5 on a 16 m wide
    // court.
    const double y0 = W / 2 - 0.5;
    const double y1 = W / 2 + 0.5;

    Perspective3DScene scene;
    scene.lines = {
        m.line(0, 0, L, 0, 3),
        m.line(0, W, L, W, 3),
        m.line(0, 0, 0, W, 3),
        m.line(L, 0, L, W, 3),
        m.line(13.5, 0, 13.5, W, 2.5, QStringLiteral("Center")),
    };
    // Both arcs sweep half a turn. Starting at -90 degrees bulges the left one towards +x, and
    // starting at +90 degrees bulges the right one towards -x, so both open into the court.
    scene.arcs = {
        m.arc(0, W / 2, 3, -pi / 2, pi, 2),
        m.arc(L, W / 2, 3, pi / 2, pi, 2),
    };
    for (double end : { 0.0, L }) {
        const double start = end == 0.0 ? -pi / 2 : pi / 2;
        std::vector<QPointF> points;
        // 24 steps of 7.5 degrees need 25 points, hence the inclusive bound. With a width of 16
        // the left zone runs from (0, 5) through (3, 8) to (0, 11), following the arc above.
        for (int i = 0; i <= 24; ++i) {
            const double a = i * pi / 24 + start;
            points.emplace_back(end + 3 * std::cos(a), W / 2 + 3 * std::sin(a));
        }
        scene.groundZones.push_back(m.zone(points, 0x33FF0000));
    }

    constexpr int64_t blue = 0xFF4488CC;
    for (int frame = 0; frame < 2; ++frame) {
        const double f = frame == 0 ? 0 : L;
        // The foot stands on the end line and the top lies behind it, outside the court: x is
        // -0.574 at one end and 27.574 at the other when the length is 27.
        const double t = frame == 0 ? -c : L + c;
        Perspective3DStructure structure;
        structure.anchor = m.at(f, W / 2);
        structure.backEdges = {
            m.edge(f, y0, t, y0, 0, h, blue, 3.5),
            m.edge(f, y1, t, y1, 0, h, blue, 3.5),
        };
        structure.faces = { m.face(t, y0, t, y1, f, y0, f, y1, h, h, 0, 0, 0x55FFFFFF) };
        structure.frontEdges = {
            m.edge(t, y0, t, y1, h, h, blue, 3.5),
            m.edge(f, y0, f, y1, 0, 0, blue, 3.5),
        };
        // Five cross wires split the lean into sixths. Offset and height grow by the same
        // fraction, which keeps the wires in the plane of the face: wire 3 is 0.287 m back and
        // 0.410 m up.
        for (int i = 1; i <= 5; ++i) {
            const double x = frame == 0 ? -c * i / 6 : L + c * i / 6;
            structure.frontEdges.push_back(
                m.edge(x, y0, x, y1, h * i / 6, h * i / 6, 0x44DDDDDD, 1));
        }
        scene.structures.push_back(std::move(structure));
    }

    scene.groundStyle.pattern = GroundPattern::solidColor;
    scene.groundStyle.color = m.fieldColor();
    scene.environment = PerspectiveEnvironmentStyle::indoor();
    return scene;
}

} // namespace velmora
