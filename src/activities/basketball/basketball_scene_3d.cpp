/*
 * Builds the 3D description of the basketball court: floor lines, arcs, two-part basket structures
 * and coloured ground zones, collected in one Perspective3DScene. Coordinates are metres from the
 * court's own corner, without the surround used by the flat renderer, and PerspectiveSceneMetrics
 * turns them into scene elements. The left end is always built, and its mirror image at x = L only
 * if it falls on the shown part.
 */
#include "activities/basketball/basketball_scene_3d.h"

#include "data/models/field_configuration.h"

#include <cmath>
#include <numbers>

namespace velmora {

namespace {

// xb, xr and xp are the x positions of backboard, rim centre and post. Passing them separately
// lets the same code build both ends, as nothing here assumes which way the basket faces.
Perspective3DStructure backboardUnit(
    const PerspectiveSceneMetrics& m, double xb, double xr, double xp)
{
    constexpr int64_t grey = 0xFF808080;
    constexpr int64_t black = 0xFF000000;
    const double cy = m.width() / 2;
    // Half the board's height above its lower edge: 0.525 + 3.05 = 3.575 m, so the arm from the
    // post meets the board in the middle between 3.05 and 4.1.
    const double support = 1.05 / 2 + 3.05;
    Perspective3DStructure unit;
    unit.anchor = m.at(xb, cy);
    unit.backEdges = {
        m.post(xp, cy, 0, support, grey, 3),
        m.edge(xp, cy, xb, cy, support, support, grey, 2.5),
    };
    unit.faces = { m.face(
        xb, cy - 0.9, xb, cy + 0.9, xb, cy - 0.9, xb, cy + 0.9, 4.1, 4.1, 3.05, 3.05, 0xFFFFFFFF) };
    unit.frontEdges = {
        m.edge(xb, cy - 0.9, xb, cy + 0.9, 3.05, 3.05, black, 3),
        m.edge(xb, cy - 0.9, xb, cy + 0.9, 4.1, 4.1, black, 3),
        m.post(xb, cy - 0.9, 3.05, 4.1, black, 3),
        m.post(xb, cy + 0.9, 3.05, 4.1, black, 3),
    };
    // The rim is a polygon of 12 chords, 30 degrees each, with radius 0.225 m. rim(12) comes back
    // to the angle of rim(0), so the last chord closes the ring.
    const auto rim = [&](int k) {
        const double theta = k * 6.283185307179586 / 12;
        return QPointF(xr + 0.225 * std::cos(theta), cy + 0.225 * std::sin(theta));
    };
    for (int k = 0; k < 12; ++k) {
        const QPointF a = rim(k);
        const QPointF b = rim(k + 1);
        unit.frontEdges.push_back(m.edge(a.x(), a.y(), b.x(), b.y(), 3.05, 3.05, 0xFFFF6600, 2.5));
    }
    return unit;
}

} // namespace

// Court length and width come from the metrics, but the distances of the markings are literals. A
// changed measurement in BasketballFieldConstants therefore has to be changed here as well to keep
// both views alike.
Perspective3DScene buildBasketballScene3D(
    const FieldConfiguration& configuration, const FieldConfiguration& defaults)
{
    using std::numbers::pi;
    const bool half = SceneProperties::flag(configuration, "halfFieldMode", false);
    const PerspectiveSceneMetrics m(configuration, defaults.length(), defaults.width(), half);
    const double L = m.length();
    const double W = m.width();
    const double Ls = m.normalisingLength();
    const double cy = W / 2;
    // The key stays 4.8 m wide and centred: for W = 15 its edges lie at 5.1 and 9.9.
    const double yA = (W - 4.8) / 2;
    const double yB = (W + 4.8) / 2;
    // A mirrored element of the x = L end is built on the full court, or when it still lies
    // on the shown half.
    const auto far = [&](double xt) { return !half || xt <= L / 2; };

    Perspective3DScene scene;
    auto& lines = scene.lines;
    // The line is computed by the caller in either case; the flag only decides whether it is
    // stored. With half of a 28 m court, far(28 - 5.6) tests 22.4 <= 14 and the right key lines
    // are dropped.
    const auto add = [&](bool built, PerspectiveFieldLine line) {
        if (built)
            lines.push_back(std::move(line));
    };
    add(true, m.line(0, 0, Ls, 0, 3));
    add(true, m.line(0, W, Ls, W, 3));
    add(true, m.line(0, 0, 0, W, 3));
    add(far(L), m.line(L, 0, L, W, 3));
    add(true, m.line(L / 2, 0, L / 2, W, 2.5, QStringLiteral("Center")));
    add(true, m.line(5.6, yA, 5.6, yB, 2));
    add(true, m.line(0, yA, 5.6, yA, 2));
    add(true, m.line(0, yB, 5.6, yB, 2));
    add(far(L - 5.6), m.line(L - 5.6, yA, L - 5.6, yB, 2));
    add(far(L - 5.6), m.line(L, yA, L - 5.6, yA, 2));
    add(far(L - 5.6), m.line(L, yB, L - 5.6, yB, 2));
    add(true, m.line(0, 0.9, 2.9, 0.9, 2));
    add(true, m.line(0, W - 0.9, 2.9, W - 0.9, 2));
    add(far(L - 2.9), m.line(L, 0.9, L - 2.9, 0.9, 2));
    add(far(L - 2.9), m.line(L, W - 0.9, L - 2.9, W - 0.9, 2));
    add(true, m.line(0, cy - 1.8, 5.6, cy - 1.8, 2));
    add(true, m.line(0, cy + 1.8, 5.6, cy + 1.8, 2));
    add(far(L - 5.6), m.line(L, cy - 1.8, L - 5.6, cy - 1.8, 2));
    add(far(L - 5.6), m.line(L, cy + 1.8, L - 5.6, cy + 1.8, 2));
    add(true, m.line(1.6, cy - 1.25, 0, cy - 1.25, 2));
    add(true, m.line(1.6, cy + 1.25, 0, cy + 1.25, 2));
    add(far(L - 1.6), m.line(L - 1.6, cy - 1.25, L, cy - 1.25, 2));
    add(far(L - 1.6), m.line(L - 1.6, cy + 1.25, L, cy + 1.25, 2));
    add(true, m.line(8.35, -0.15, 8.35, 0.15, 2));
    add(true, m.line(8.35, W - 0.15, 8.35, W + 0.15, 2));
    add(far(L - 8.35), m.line(L - 8.35, -0.15, L - 8.35, 0.15, 2));
    add(far(L - 8.35), m.line(L - 8.35, W - 0.15, L - 8.35, W + 0.15, 2));
    for (double v : { 1.75, 3.85, 4.7 }) {
        add(true, m.line(v, yA - 0.1, v, yA, 1.5));
        add(true, m.line(v, yB, v, yB + 0.1, 1.5));
        add(far(L - v), m.line(L - v, yA - 0.1, L - v, yA, 1.5));
        add(far(L - v), m.line(L - v, yB, L - v, yB + 0.1, 1.5));
    }
    add(true, m.line(2.6, yA - 0.05, 3.0, yA - 0.05, 8));
    add(true, m.line(2.6, yB + 0.05, 3.0, yB + 0.05, 8));
    // The test uses the end nearer the baseline, so when it passes, the other end at L - 3.0 lies
    // on the shown half too.
    add(far(L - 2.6), m.line(L - 3.0, yA - 0.05, L - 2.6, yA - 0.05, 8));
    add(far(L - 2.6), m.line(L - 3.0, yB + 0.05, L - 2.6, yB + 0.05, 8));

    auto& arcs = scene.arcs;
    arcs.push_back(half ? m.arc(L / 2, cy, 1.8, pi / 2, pi, 2) : m.circle(L / 2, cy, 1.8, 2));
    // Both angles point from the rim at x = 1.6 to the ends of the corner lines at x = 2.9. For W
    // = 15 they are about -1.38 and 1.38 rad, a sweep of 2.75.
    const double alpha0 = std::atan2(0.9 - W / 2, 2.9 - 1.6);
    const double alpha1 = std::atan2((W - 0.9) - W / 2, 2.9 - 1.6);
    arcs.push_back(m.arc(1.6, cy, 6.75, alpha0, alpha1 - alpha0, 2, false, 48));
    if (far(L - 2.9)) {
        const double dx = (L - 2.9) - (L - 1.6);
        const double beta0 = std::atan2(0.9 - W / 2, dx);
        double beta = std::atan2((W - 0.9) - W / 2, dx) - beta0;
        // Here dx is -1.3, so the angles are -1.77 and 1.77 and their difference is 3.53. Taking
        // off a full turn gives -2.75, which sweeps the other way, round the court side instead of
        // behind the basket.
        if (beta > pi)
            beta -= 6.283185307179586;
        arcs.push_back(m.arc(L - 1.6, cy, 6.75, beta0, beta, 2, false, 48));
    }
    arcs.push_back(m.arc(5.6, cy, 1.8, -pi / 2, pi, 2));
    arcs.push_back(m.arc(5.6, cy, 1.8, pi / 2, pi, 2, true));
    if (far(L - 5.6)) {
        arcs.push_back(m.arc(L - 5.6, cy, 1.8, pi / 2, pi, 2));
        arcs.push_back(m.arc(L - 5.6, cy, 1.8, -pi / 2, pi, 2, true));
    }
    arcs.push_back(m.arc(1.6, cy, 1.25, -pi / 2, pi, 2));
    if (far(L - 1.6))
        arcs.push_back(m.arc(L - 1.6, cy, 1.25, pi / 2, pi, 2));
    arcs.push_back(m.circle(L / 2, cy, 0.15, 2, 8));

    scene.structures.push_back(backboardUnit(m, 1.2, 1.6, 0));
    if (far(L - 1.2))
        scene.structures.push_back(backboardUnit(m, L - 1.2, L - 1.6, L));

    // The floor zone goes in ahead of the key zones it overlaps, so painting in list order leaves
    // the keys on top.
    scene.groundZones.push_back(m.zone({ { 0, 0 }, { Ls, 0 }, { Ls, W }, { 0, W } }, 0xFFD2B48C));
    scene.groundZones.push_back(
        m.zone({ { 0, yA }, { 5.6, yA }, { 5.6, yB }, { 0, yB } }, m.fieldColor()));
    if (far(L - 5.6))
        scene.groundZones.push_back(
            m.zone({ { L - 5.6, yA }, { L, yA }, { L, yB }, { L - 5.6, yB } }, m.fieldColor()));

    scene.groundStyle.pattern = GroundPattern::woodFloor;
    scene.groundStyle.color = m.fieldColor();
    scene.environment = PerspectiveEnvironmentStyle::indoor();
    return scene;
}

} // namespace velmora
