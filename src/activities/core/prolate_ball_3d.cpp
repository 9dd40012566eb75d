/*
 * Draws an oval ball by sampling a spheroid on a grid, projecting each sample through the
 * context's callback and painting the quads between samples as flat polygons. Quads seen from
 * behind are dropped; the rest are painted in order of falling depth, so nearer ones cover farther
 * ones. Seam rings and lacing follow as plain strokes, since nothing here tests depth per pixel.
 * BallFrame gives all three parts the same step from ball axes to the screen.
 */
#include "activities/core/prolate_ball_3d.h"

#include "activities/core/argb_color.h"
#include "data/models/strategy_object.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

// Nine rows make eight bands from tip to tip. Thirteen columns make twelve sectors, the last
// column repeating the first angle so that the surface closes. The divisors 8 and 12 in the
// sampling loop follow from these counts and must change with them.
constexpr int latitudes = 9;
constexpr int longitudes = 13;

struct SurfacePoint {
    QPointF screen;
    double depth = 0;
    double nx = 0;
    double ny = 0;
};

struct Quad {
    QPolygonF polygon;
    double depth = 0;
    double brightness = 0;
};

class BallFrame {
public:
    BallFrame(const Perspective3DBallContext& context)
        : m_context(context)
        , m_cos(std::cos(context.rotation))
        , m_sin(std::sin(context.rotation))
    {
    }

    ProjectedBallPoint project(double u, double v, double w) const
    {
        // Rotates the ground offset (metres) from ball axes to field axes, then converts it to
        // field units. At rotation 0 with 2 metres per unit, u = 1 moves x by 0.5.
        const double x
            = m_context.position.x() + (u * m_cos - v * m_sin) / m_context.metersPerUnitX;
        const double y
            = m_context.position.y() + (u * m_sin + v * m_cos) / m_context.metersPerUnitY;
        return m_context.project(Position(x, y), m_context.elevation + w);
    }

    // The field-axis ground components of a unit normal given along (axial, lateral).
    QPointF fieldNormal(double nu, double nv) const
    {
        return { nu * m_cos - nv * m_sin, nu * m_sin + nv * m_cos };
    }

    // How much a ground normal faces the eye.
    double facing(QPointF n) const
    {
        // The sign is flipped so that a normal pointing against the view direction counts as
        // positive.
        return -(n.x() * m_context.viewDirX + n.y() * m_context.viewDirY);
    }

private:
    // Only a reference: a frame must not outlive the context it was built from.
    const Perspective3DBallContext& m_context;
    double m_cos;
    double m_sin;
};

int channel(double value, double brightness)
{
    return std::clamp(static_cast<int>(std::round(value * 255.0 * brightness)), 0, 255);
}

} // namespace

void renderProlateBall3D(QPainter& canvas, const StrategyObject& ball,
    const Perspective3DBallContext& context, double a, double b,
    const std::vector<double>& seamRingOffsets, int64_t lacingColor)
{
    if (!context.project)
        return;
    using std::numbers::pi;
    const BallFrame frame(context);

    std::array<std::array<SurfacePoint, longitudes>, latitudes> grid;
    for (int i = 0; i < latitudes; ++i) {
        // t runs from -pi/2 at one tip through 0 at the waist (i = 4) to pi/2 at the other. phi
        // goes once round the long axis, with pi/2 pointing straight up.
        const double t = i * pi / 8 - pi / 2;
        for (int j = 0; j < longitudes; ++j) {
            const double phi = j * 2 * pi / 12;
            const double u = a * std::sin(t);
            const double v = b * std::cos(t) * std::cos(phi);
            const double w = b * std::cos(t) * std::sin(phi);
            // The normal is the gradient of (u/a)² + (v/b)² + (w/b)², without its common factor 2,
            // which normalising would cancel. Both `a` and `b` must be non-zero. gw counts only
            // towards the length, as shading uses the ground components alone.
            double gu = std::sin(t) / a;
            double gv = std::cos(t) * std::cos(phi) / b;
            const double gw = std::cos(t) * std::sin(phi) / b;
            const double length = std::sqrt(gu * gu + gv * gv + gw * gw);
            gu /= length;
            gv /= length;
            const ProjectedBallPoint projected = frame.project(u, v, w);
            const QPointF n = frame.fieldNormal(gu, gv);
            grid[i][j] = { projected.screen, projected.depth, n.x(), n.y() };
        }
    }

    std::vector<Quad> quads;
    quads.reserve(96);
    for (int i = 0; i + 1 < latitudes; ++i) {
        for (int j = 0; j + 1 < longitudes; ++j) {
            const SurfacePoint& p = grid[i][j];
            const SurfacePoint& q = grid[i + 1][j];
            const SurfacePoint& r = grid[i + 1][j + 1];
            const SurfacePoint& s = grid[i][j + 1];
            // The sign gives the winding on screen: negative for a quad seen from outside,
            // positive for one seen from behind, as long as the projection does not mirror the
            // picture.
            const double cross = (q.screen.x() - p.screen.x()) * (s.screen.y() - p.screen.y())
                - (q.screen.y() - p.screen.y()) * (s.screen.x() - p.screen.x());
            if (cross > 0)
                continue;
            const QPointF mean((p.nx + q.nx + r.nx + s.nx) / 4, (p.ny + q.ny + r.ny + s.ny) / 4);
            // A surface turned away keeps a brightness of 0.35; a facing of 0.5 gives 0.35 + 0.65
            // × 0.5 = 0.675.
            quads.push_back({ QPolygonF({ p.screen, q.screen, r.screen, s.screen }),
                (p.depth + q.depth + r.depth + s.depth) / 4,
                0.35 + 0.65 * std::max(0.0, frame.facing(mean)) });
        }
    }
    std::stable_sort(
        quads.begin(), quads.end(), [](const Quad& x, const Quad& y) { return x.depth > y.depth; });

    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    const QColor base = argbColor(ball.color());
    canvas.setPen(Qt::NoPen);
    for (const Quad& quad : quads) {
        QColor fill(channel(base.redF(), quad.brightness), channel(base.greenF(), quad.brightness),
            channel(base.blueF(), quad.brightness));
        // The fill was rebuilt from red, green and blue only, so the context's opacity replaces
        // any alpha in the ball's own colour.
        fill.setAlphaF(static_cast<float>(context.opacity));
        canvas.setBrush(fill);
        canvas.drawPolygon(quad.polygon);
    }

    canvas.setBrush(Qt::NoBrush);
    if (!seamRingOffsets.empty()) {
        QColor ring(0, 0, 0);
        ring.setAlphaF(static_cast<float>(0.5 * context.opacity));
        canvas.setPen(QPen(ring, 1.0));
        for (double offset : seamRingOffsets) {
            QPainterPath path;
            bool drawing = false;
            for (int k = 0; k <= 12; ++k) {
                const double theta = k * 2 * pi / 12;
                double nu = offset / a;
                double nv = std::cos(theta) / b;
                const double nw = std::sin(theta) / b;
                const double length = std::sqrt(nu * nu + nv * nv + nw * nw);
                nu /= length;
                nv /= length;
                // A point that hardly faces the eye ends the current stroke, and the next visible
                // one starts a new subpath, so no line crosses the hidden gap.
                if (frame.facing(frame.fieldNormal(nu, nv)) < 0.15) {
                    drawing = false;
                    continue;
                }
                // At offset 0.35 the spheroid's radius is b × sqrt(1 - 0.35²), about 0.937b, so a
                // ring at 0.95b lies just outside the surface. The factor is the same for other
                // offsets, which fit less closely.
                const QPointF point = frame
                                          .project(a * offset, 0.95 * b * std::cos(theta),
                                              0.95 * b * std::sin(theta))
                                          .screen;
                if (drawing)
                    path.lineTo(point);
                else
                    path.moveTo(point);
                drawing = true;
            }
            canvas.drawPath(path);
        }
    }

    QColor lace = argbColor(lacingColor);
    lace.setAlphaF(static_cast<float>(0.6 * context.opacity));
    QPen lacePen(lace, 0.8);
    lacePen.setCapStyle(Qt::RoundCap);
    canvas.setPen(lacePen);
    // The height 0.98b matches the surface at the end of an outer stitch: sqrt(1 - 0.12² - 0.15²)
    // is about 0.981.
    for (double u : { -0.12 * a, 0.0, 0.12 * a }) {
        const double w = 0.98 * b;
        const QPointF from = frame.project(u, -0.15 * b, w).screen;
        const QPointF to = frame.project(u, 0.15 * b, w).screen;
        // Twice, once from each end: a faded lacing shows compounded.
        canvas.drawLine(from, to);
        canvas.drawLine(to, from);
    }
    canvas.restore();
}

} // namespace velmora
