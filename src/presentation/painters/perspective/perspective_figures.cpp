// The standing objects of the 3D view: balls, player figures with their arms and shields, cones,
// markers and tackling bags. Each is a set of flat polygons, those facing away from the viewer
// dropped by the winding of their projected corners, the rest painted far to near.

#include "activities/core/activity.h"
#include "presentation/painters/perspective/internal/perspective_paint.h"
#include "presentation/painters/perspective/perspective_text.h"
#include "presentation/painters/perspective/perspective_view_painter.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace velmora {

using namespace perspective;

namespace {

struct Facet {
    QPolygonF polygon;
    double depth;
    double shade;
    // The side towards the previous or next facet borders a facet left out (facing away).
    bool outerStart = false;
    bool outerEnd = false;
};

// Fills a figure's polygon (a shadow, a cap, a shield's face) straight into the frame's image
// where the canvas allows, else through the engine in bands. These outlines do not cross
// themselves, so the winding rule fills what the even-odd one does, and without its remainder
// per pixel.
void fillShape(
    QPainter& canvas, const QPolygonF& polygon, const QColor& color, const LaterCovers& hidden)
{
    if (auto direct = DirectFill::of(canvas)) {
        if (hidden.empty() || !hidden.hide(polygon.boundingRect()))
            direct->fill(polygon.constData(), polygon.size(), color, Qt::WindingFill);
        return;
    }
    fillPolygon(canvas, polygon, color, hidden);
}

void paintFarthestFirst(QPainter& canvas, std::vector<Facet>& facets, int64_t color, double opacity,
    const LaterCovers& hidden)
{
    std::stable_sort(facets.begin(), facets.end(),
        [](const Facet& a, const Facet& b) { return a.depth > b.depth; });
    std::optional<DirectFill> direct = DirectFill::of(canvas);
    for (const Facet& facet : facets)
        fillFacet(direct, canvas, facet.polygon, shaded(color, facet.shade, opacity), hidden);
}

// A side of a polygon moved along its outward normal: a point on it and its direction.
struct MovedEdge {
    QPointF point;
    QPointF direction;
};

MovedEdge movedEdge(const QPolygonF& polygon, int i, double side, double by)
{
    const QPointF a = polygon[i];
    const QPointF d = polygon[(i + 1) % polygon.size()] - a;
    const double length = lengthOf(d);
    const QPointF normal = length > 1e-9 ? QPointF(d.y(), -d.x()) * (side / length) : QPointF();
    return { a + normal * by, d };
}

std::optional<QPointF> meeting(const MovedEdge& a, const MovedEdge& b)
{
    const double denominator
        = a.direction.x() * b.direction.y() - a.direction.y() * b.direction.x();
    const double lengths = lengthOf(a.direction) * lengthOf(b.direction);
    // Sides within a few degrees of parallel meet too far off to be trusted.
    if (!(std::fabs(denominator) > 0.1 * lengths))
        return std::nullopt;
    const QPointF ab = b.point - a.point;
    const double t = (ab.x() * b.direction.y() - ab.y() * b.direction.x()) / denominator;
    return a.point + a.direction * t;
}

// The quad with each side moved out by its own amount (in by a negative one); none where two
// neighbouring sides run nearly parallel or the quad would turn inside out.
std::optional<QPolygonF> movedQuad(const QPolygonF& quad, const std::array<double, 4>& by)
{
    const double side = windingSign(quad);
    std::array<MovedEdge, 4> edges;
    for (int i = 0; i < 4; ++i)
        edges[i] = movedEdge(quad, i, side, by[i]);
    QPolygonF moved(4);
    for (int i = 0; i < 4; ++i) {
        const auto corner = meeting(edges[(i + 3) % 4], edges[i]);
        if (!corner)
            return std::nullopt;
        moved[i] = *corner;
    }
    for (int i = 0; i < 4; ++i) {
        if (cross(moved[i], moved[(i + 1) % 4], moved[(i + 2) % 4]) * side <= 0)
            return std::nullopt;
    }
    return moved;
}

// Below this many pixels a side of a body facet is filled antialiased whole.
constexpr double splitFacetWidth = 8;
constexpr double splitFacetHeight = 40;

// The body's sides of an opaque figure near the eye, which are tall and many: their insides
// are filled without antialiasing (one span per row, a third of the fills when cut in bands),
// and only the edges that meet what lies behind the figure, its bottom and the outer side of
// an outermost facet, in antialiased strips of their own colour. A facet's top lies under the
// cap, which is painted next. Facets too small to split are filled whole as before.
void paintOpaqueBody(
    QPainter& canvas, std::vector<Facet>& facets, int64_t color, const LaterCovers& hidden)
{
    // Strips reach this far in from an edge; the inside stops short of the edge by `inset`.
    constexpr double strip = 2.0;
    constexpr double inset = 1.0;
    constexpr double grow = 0.5;
    std::stable_sort(facets.begin(), facets.end(),
        [](const Facet& a, const Facet& b) { return a.depth > b.depth; });
    struct Split {
        QColor color;
        std::optional<QPolygonF> inside;
        std::vector<QPolygonF> strips;
    };
    std::vector<Split> splits;
    splits.reserve(facets.size());
    for (const Facet& facet : facets) {
        Split split { shaded(color, facet.shade, 1.0), std::nullopt, {} };
        const QPolygonF& q = facet.polygon; // top k, top n, bottom n, bottom k
        const QRectF box = q.boundingRect();
        if (box.width() >= splitFacetWidth && box.height() >= splitFacetHeight) {
            // Sides 0 top, 1 towards n, 2 bottom, 3 towards k.
            const std::array<bool, 4> outline { true, facet.outerEnd, true, facet.outerStart };
            std::array<double, 4> by {};
            for (int i = 0; i < 4; ++i)
                by[i] = outline[i] ? -inset : grow;
            split.inside = movedQuad(q, by);
            if (split.inside) {
                for (int i = 0; i < 4; ++i) {
                    if (!outline[i])
                        continue;
                    // The strip between the side and a line `strip` inside it, across the
                    // facet between its two neighbouring sides.
                    std::array<double, 4> in {};
                    in[i] = -strip;
                    const auto inner = movedQuad(q, in);
                    if (!inner) {
                        split.inside.reset();
                        break;
                    }
                    const int j = (i + 1) % 4;
                    split.strips.push_back(QPolygonF({ q[i], q[j], (*inner)[j], (*inner)[i] }));
                }
            }
        }
        if (!split.inside)
            split.strips.clear();
        splits.push_back(std::move(split));
    }
    // Far to near as the facets are: the insides without antialiasing and the whole facets
    // with it, so that a nearer facet overlaps its neighbour as before; then the strips, which
    // lie on the outline only.
    const bool smooth = canvas.testRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < splits.size(); ++i) {
        const Split& split = splits[i];
        canvas.setRenderHint(QPainter::Antialiasing, smooth && !split.inside);
        if (split.inside) {
            canvas.setPen(Qt::NoPen);
            canvas.setBrush(split.color);
            drawPolygonInBands(canvas, *split.inside, true, Qt::OddEvenFill, hidden);
        } else {
            fillFacet(canvas, facets[i].polygon, split.color, hidden);
        }
    }
    canvas.setRenderHint(QPainter::Antialiasing, smooth);
    std::optional<DirectFill> direct = DirectFill::of(canvas);
    for (const Split& split : splits) {
        for (const QPolygonF& part : split.strips)
            fillFacet(direct, canvas, part, split.color, hidden);
    }
}

// 1 for a facet whose middle at angle phi faces the viewer squarely, 0.3 edge-on.
double facetShade(double phi, QPointF view)
{
    return 0.3 + 0.7 * std::max(0.0, -(std::cos(phi) * view.x() + std::sin(phi) * view.y()));
}

// The unit ground direction in metres from the eye to a point; +x within 1 mm of the eye.
QPointF viewDirection(const PerspectiveCamera& camera, const Position& p)
{
    const double dx = (p.x() - camera.eyePosition.x()) * camera.metersPerUnitX;
    const double dy = (p.y() - camera.eyePosition.y()) * camera.metersPerUnitY;
    const double length = std::hypot(dx, dy);
    if (!(length > 0.001))
        return { 1.0, 0.0 };
    return { dx / length, dy / length };
}

Position offsetMeters(const PerspectiveCamera& camera, const Position& q, double dx, double dy)
{
    return { q.x() + dx / camera.metersPerUnitX, q.y() + dy / camera.metersPerUnitY };
}

// A tackling shield's box as the figure holds it: its centre ahead of the position and its
// eight corners, each projected at its height.
struct ShieldBox {
    Position centre;
    std::array<ProjectedPoint, 8> corner;
};

// The box's faces as corners, the outer face first.
constexpr int shieldFaceCorners[6][4] = { { 1, 3, 7, 5 }, { 2, 0, 4, 6 }, { 0, 1, 5, 4 },
    { 3, 2, 6, 7 }, { 4, 5, 7, 6 }, { 1, 0, 2, 3 } };

ShieldBox shieldBox(const PerspectiveCamera& camera, const Position& p, double rotation, double e0,
    double height, QSizeF size)
{
    const double fx = std::cos(rotation);
    const double fy = std::sin(rotation);
    const double sx = -std::sin(rotation);
    const double sy = std::cos(rotation);
    ShieldBox box;
    box.centre = offsetMeters(camera, p, 0.47 * fx, 0.47 * fy);
    const double heights[2] = { e0 + height * 0.3 / 1.8, e0 + height * 1.2 / 1.8 };
    const double across[2] = { -1, 1 };
    const double along[2] = { -0.075, 0.075 };
    for (int hi = 0; hi < 2; ++hi)
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b)
                box.corner[4 * hi + 2 * a + b] = camera.projectToScreenClamped(
                    offsetMeters(camera, box.centre, along[b] * fx + 0.4 * across[a] * sx,
                        along[b] * fy + 0.4 * across[a] * sy),
                    size, heights[hi]);
    return box;
}

// The face's twice signed screen area: it is painted when not negative (or not a number).
double shieldFaceArea(const ShieldBox& box, int face)
{
    return cross(box.corner[shieldFaceCorners[face][0]].screen,
        box.corner[shieldFaceCorners[face][1]].screen,
        box.corner[shieldFaceCorners[face][3]].screen);
}

QPolygonF shieldFacePolygon(const ShieldBox& box, int face)
{
    QPolygonF polygon;
    for (int i : shieldFaceCorners[face])
        polygon << box.corner[i].screen;
    return polygon;
}

// An opaque shield wholly in front of the eye hides what lies under the insides of its painted
// faces: each is a convex outline of its own, as the seams between two faces blend. Faces too
// narrow to hold a band of a fill are left out: every later fill would ask them in vain.
void addShieldCovers(const ShieldBox& box, std::vector<OpaqueCover>& out)
{
    constexpr double narrowest = 24;
    for (const ProjectedPoint& point : box.corner) {
        if (!(point.depth > PerspectiveCamera::nearPlane) || !isSane(point.screen))
            return;
    }
    for (int f = 0; f < 6; ++f) {
        if (shieldFaceArea(box, f) < 0)
            continue;
        QPolygonF face = shieldFacePolygon(box, f);
        const QRectF bounds = face.boundingRect();
        if (std::min(bounds.width(), bounds.height()) >= narrowest)
            out.emplace_back(std::move(face), -std::numeric_limits<double>::infinity());
    }
}

} // namespace

void PerspectiveViewPainter::renderBall(QPainter& canvas, QSizeF size,
    const PerspectiveProjectedObject& o, const LaterCovers& hidden) const
{
    const double opacity = PerspectiveCamera::getDistanceOpacity(o.point.depth);
    const double radius = std::clamp(o.point.scale * 0.18, 1.5, 80.0);
    const Position& position = o.state.position();
    // The shadow stays on the ground while the ball rises.
    const ProjectedPoint ground = m_camera.projectToScreenClamped(position, size, 0.0);
    const double rs = std::clamp(ground.scale * 0.18, 1.5, 80.0);
    QPainterPath shadow;
    shadow.setFillRule(Qt::WindingFill);
    shadow.addEllipse(ground.screen, rs, 0.25 * rs);
    fillPathDirectly(canvas, shadow, withOpacity(0xFF000000, 0.15 * opacity), hidden);

    const QPointF view = viewDirection(m_camera, position);
    Perspective3DBallContext context;
    context.position = position;
    context.rotation = o.state.rotation();
    context.elevation = objectElevation(*o.object, o.state);
    context.opacity = opacity;
    context.viewDirX = view.x();
    context.viewDirY = view.y();
    context.metersPerUnitX = m_camera.metersPerUnitX;
    context.metersPerUnitY = m_camera.metersPerUnitY;
    context.project = [this, size](const Position& p, double elevation) {
        const ProjectedPoint point = m_camera.projectToScreenClamped(p, size, elevation);
        return ProjectedBallPoint { point.screen, point.depth };
    };
    if (m_activity && m_activity->renderBall3D(canvas, *o.object, context))
        return;
    renderBillboardBall(canvas, o, radius, opacity);
}

void PerspectiveViewPainter::renderBillboardBall(
    QPainter& canvas, const PerspectiveProjectedObject& o, double radius, double opacity) const
{
    const auto glyph = [&](QPainter& painter) {
        if (m_activity) {
            m_activity->renderBallOnField(painter, *o.object, QPointF(0, 0), radius, 1.0);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(argbColor(o.object->color()));
            painter.drawEllipse(QPointF(0, 0), radius, radius);
        }
    };
    canvas.save();
    canvas.translate(o.point.screen);
    canvas.rotate(o.state.rotation() * 180.0 / M_PI);
    if (opacity >= 1) {
        glyph(canvas);
        canvas.restore();
        return;
    }
    // A faded ball is composited as a whole, so its overlapping parts do not show through one
    // another: drawn into a layer of side 4 x radius, then laid down at the opacity.
    const double scale = deviceScale(canvas);
    const double half = 2 * radius;
    const int side = std::max(1, static_cast<int>(std::ceil(2 * half * scale)));
    QImage layer(side, side, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        painter.translate(half, half);
        glyph(painter);
    }
    canvas.setOpacity(opacity);
    canvas.drawImage(QRectF(-half, -half, 2 * half, 2 * half), layer);
    canvas.restore();
}

std::vector<PerspectiveArmPolygon> PerspectiveViewPainter::armGeometry(
    const PerspectiveProjectedObject& player, QSizeF size, double e0, double h, int rings,
    int around) const
{
    const ArmFacets arms = armFacets(player, size, e0, h, rings, around);
    std::vector<PerspectiveArmPolygon> polygons;
    polygons.reserve(arms.farthestFirst.size());
    for (const int i : arms.farthestFirst) {
        const ArmFacet& facet = arms.facets[i];
        polygons.push_back(
            { QPolygonF(QList<QPointF>(facet.points.begin(), facet.points.begin() + facet.count)),
                facet.depth, facet.shade, facet.isFront });
    }
    return polygons;
}

PerspectiveViewPainter::ArmFacets PerspectiveViewPainter::armFacets(
    const PerspectiveProjectedObject& player, QSizeF size, double e0, double h, int rings,
    int around) const
{
    rings = std::clamp(rings, 1, maxArmRings);
    around = std::clamp(around, 3, maxArmSides);
    const Position& p = player.state.position();
    const double r = player.state.rotation();
    const Position centre = offsetMeters(m_camera, p, 0.07 * std::cos(r), 0.07 * std::sin(r));
    const double bearing = std::atan2((m_camera.eyePosition.y() - p.y()) * m_camera.metersPerUnitY,
        (m_camera.eyePosition.x() - p.x()) * m_camera.metersPerUnitX);
    const double height = e0 + 0.55 * h;
    const auto psi = [r, rings](double i) { return i / rings * M_PI + M_PI / 2 + r; };
    // The tube's cross-section is the same on every ring: its sines and cosines are found once.
    std::array<double, maxArmSides + 1> reach;
    std::array<double, maxArmSides + 1> lift;
    for (int j = 0; j <= around; ++j) {
        const double omega = static_cast<double>(j) / around * twoPi;
        reach[j] = 0.56 + 0.0875 * std::cos(omega);
        lift[j] = height + 0.0875 * std::sin(omega);
    }
    std::array<std::array<ProjectedPoint, maxArmSides + 1>, maxArmRings + 1> grid;
    for (int i = 0; i <= rings; ++i) {
        const double along = psi(i);
        const double c = std::cos(along);
        const double s = std::sin(along);
        for (int j = 0; j <= around; ++j) {
            grid[i][j] = m_camera.projectToScreenClamped(
                offsetMeters(m_camera, centre, reach[j] * c, reach[j] * s), size, lift[j]);
        }
    }
    ArmFacets arms;
    arms.facets.reserve(static_cast<std::size_t>(rings * around + 2));
    for (int i = 0; i < rings; ++i) {
        const bool front = std::cos(psi(i + 0.5) - bearing) > 0;
        for (int j = 0; j < around; ++j) {
            const ProjectedPoint& a = grid[i][j];
            const ProjectedPoint& b = grid[i][j + 1];
            const ProjectedPoint& c = grid[i + 1][j + 1];
            const ProjectedPoint& d = grid[i + 1][j];
            if (cross(a.screen, b.screen, d.screen) > 0)
                continue;
            ArmFacet& quad = arms.facets.emplace_back();
            quad.points[0] = a.screen;
            quad.points[1] = b.screen;
            quad.points[2] = c.screen;
            quad.points[3] = d.screen;
            quad.count = 4;
            quad.depth = (a.depth + b.depth + c.depth + d.depth) / 4;
            quad.shade = 0.25 + 0.75 * (0.5 + 0.5 * std::sin((j + 0.5) / around * twoPi));
            quad.isFront = front;
        }
    }
    for (int i : { 0, rings }) {
        ArmFacet& cap = arms.facets.emplace_back();
        double depth = 0;
        for (int j = 0; j < around; ++j) {
            cap.points[j] = grid[i][j].screen;
            depth += grid[i][j].depth;
        }
        cap.count = around;
        cap.depth = depth / around;
        cap.shade = 0.55;
        cap.isFront = std::cos(psi(i) - bearing) > 0;
    }
    // Sorted by place, not moved: a facet's points are many bytes.
    arms.farthestFirst.resize(arms.facets.size());
    for (std::size_t i = 0; i < arms.facets.size(); ++i)
        arms.farthestFirst[i] = static_cast<int>(i);
    std::stable_sort(arms.farthestFirst.begin(), arms.farthestFirst.end(),
        [&facets = arms.facets](int x, int y) { return facets[x].depth > facets[y].depth; });
    return arms;
}

void PerspectiveViewPainter::paintArmPortion(QPainter& canvas, const ArmFacets& arms, int64_t color,
    bool front, double opacity, const LaterCovers& hidden)
{
    // A facet is grown by up to two pixels at its sharpest corners.
    constexpr double growth = 2.5;
    std::optional<DirectFill> direct = DirectFill::of(canvas);
    // The facets share a shade per step around the arm (and the caps one): each shade's colour
    // is worked out once.
    std::array<std::pair<double, QColor>, maxArmSides + 6> known;
    std::size_t knownCount = 0;
    QColor unlisted;
    const auto colourOf = [&](double shade) -> const QColor& {
        for (std::size_t i = 0; i < knownCount; ++i) {
            if (known[i].first == shade)
                return known[i].second;
        }
        if (knownCount == known.size()) {
            unlisted = shaded(color, shade, opacity);
            return unlisted;
        }
        known[knownCount] = { shade, shaded(color, shade, opacity) };
        return known[knownCount++].second;
    };
    for (const int i : arms.farthestFirst) {
        const ArmFacet& facet = arms.facets[i];
        if (facet.isFront != front)
            continue;
        if (!hidden.empty()
            && hidden.hide(boundsOf(facet.points.data(), facet.count)
                               .adjusted(-growth, -growth, growth, growth)))
            continue;
        fillFacet(direct, canvas, facet.points.data(), facet.count, colourOf(facet.shade), hidden);
    }
}

PerspectiveViewPainter::PlayerBody PerspectiveViewPainter::playerBody(
    const PerspectiveProjectedObject& o, QSizeF size) const
{
    PlayerBody body;
    const Position& p = o.state.position();
    const double inAir = PerspectiveCamera::inAirOf(o.state.customProperties());
    const double onGround = PerspectiveCamera::onGroundOf(o.state.customProperties());
    body.e0 = 1.5 * inAir;
    body.height = 1.8 * (1 - 0.55 * onGround);
    body.e1 = body.e0 + body.height;
    // A base behind the near plane takes the radius from the figure's own projected point.
    const auto baseProjection = m_camera.projectToScreen(p, size, body.e0);
    body.radius
        = std::clamp((baseProjection ? baseProjection->scale : o.point.scale) * 0.35, 3.0, 80.0);
    for (int k = 0; k < bodySegments; ++k) {
        const double theta = k * twoPi / bodySegments;
        body.ring[k] = offsetMeters(m_camera, p, 0.35 * std::cos(theta), 0.35 * std::sin(theta));
        body.bottom[k] = m_camera.projectToScreenClamped(body.ring[k], size, body.e0);
        body.top[k] = m_camera.projectToScreenClamped(body.ring[k], size, body.e1);
    }
    body.base = m_camera.projectToScreenClamped(p, size, body.e0).screen;
    body.head = m_camera.projectToScreenClamped(p, size, body.e1).screen;
    return body;
}

PerspectiveViewPainter::Figure PerspectiveViewPainter::figureOf(
    const PerspectiveProjectedObject& o, QSizeF size) const
{
    Figure figure { playerBody(o, size), std::nullopt, std::nullopt };
    figure.number = numberLabel(*o.object, figure.body);
    figure.name = nameLabel(*o.object, figure.body);
    return figure;
}

void PerspectiveViewPainter::renderPlayer(QPainter& canvas, QSizeF size,
    const PerspectiveProjectedObject& o, const LaterCovers& hidden, const Figure* figure) const
{
    std::optional<Figure> ownFigure;
    if (figure == nullptr)
        figure = &ownFigure.emplace(figureOf(o, size));
    const StrategyObject& object = *o.object;
    const int64_t color = object.color();
    const Position& p = o.state.position();
    const double r = o.state.rotation();
    const double inAir = PerspectiveCamera::inAirOf(o.state.customProperties());
    const double opacity = PerspectiveCamera::getDistanceOpacity(o.point.depth);
    const PlayerBody& body = figure->body;
    const double e0 = body.e0;
    const double height = body.height;
    const auto& ring = body.ring;
    const auto& bottom = body.bottom;
    const auto& top = body.top;

    const ArmFacets arms = armFacets(o, size, e0, height);
    const bool hasShield = flagProperty(object.properties(), "hasTacklingShield");
    const std::optional<ShieldBox> shield
        = hasShield ? std::optional(shieldBox(m_camera, p, r, e0, height, size)) : std::nullopt;
    const bool shieldInFront = shield
        && m_camera.getPitchedForwardDepth(shield->centre, size)
            <= m_camera.getPitchedForwardDepth(p, size);
    // A shield painted before the body may lie under it; one painted last only under nearer
    // figures.
    LaterCovers shieldHidden = hidden;
    // The shield, from far to near; one behind the body is cut out where the body and its
    // arms cover it.
    const auto paintShield = [&](bool behind) {
        const auto& corner = shield->corner;
        std::vector<std::pair<double, int>> order;
        for (int f = 0; f < 6; ++f) {
            double depth = 0;
            for (int i : shieldFaceCorners[f])
                depth += corner[i].depth / 4;
            order.emplace_back(depth, f);
        }
        std::stable_sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
        struct ShieldFace {
            QPolygonF polygon;
            QColor grey;
        };
        std::vector<ShieldFace> shieldFaces;
        QRectF extent;
        for (const auto& entry : order) {
            const int f = entry.second;
            const double area = shieldFaceArea(*shield, f);
            if (area < 0)
                continue;
            const double magnitude = std::isnan(area) ? 0.0 : std::fabs(area);
            const int q = std::clamp(
                static_cast<int>(std::round(magnitude / (magnitude + 100) * 30 + 40)), 0, 80);
            QPolygonF polygon = shieldFacePolygon(*shield, f);
            if (!isSane(polygon))
                continue;
            QColor grey(q, q, q);
            grey.setAlphaF(static_cast<float>(opacity));
            extent |= polygon.boundingRect();
            shieldFaces.push_back({ std::move(polygon), grey });
        }
        const auto paintFaces
            = [&shieldFaces, opacity](QPainter& painter, const LaterCovers& covered) {
                  const QColor seam = withOpacity(0xFF000000, 0.3 * opacity);
                  for (const ShieldFace& face : shieldFaces) {
                      fillShape(painter, face.polygon, face.grey, covered);
                      strokeConvexOutline(painter, face.polygon, seam, 0.5, covered);
                  }
              };
        if (!behind) {
            paintFaces(canvas, shieldHidden);
            return;
        }
        // A shield behind the body shows only where neither the body nor its arms cover it: its
        // faces are drawn into a layer of their extent on whole device pixels, the body's outline
        // and the arms are cut out of it (each grown like the facets, so no hairline of shield
        // shows between two of them), and the rest is laid down.
        const double scale = deviceScale(canvas);
        extent = extent.adjusted(-1, -1, 1, 1) & QRectF(QPointF(0, 0), size);
        if (extent.isEmpty())
            return;
        const QRectF pixels(
            QPointF(std::floor(extent.left() * scale), std::floor(extent.top() * scale)),
            QPointF(std::ceil(extent.right() * scale), std::ceil(extent.bottom() * scale)));
        const QRectF box(pixels.topLeft() / scale, pixels.size() / scale);
        if (!shieldHidden.empty() && shieldHidden.hide(box))
            return;
        const QSize layerSize(static_cast<int>(pixels.width()), static_cast<int>(pixels.height()));
        const auto layerPainter = [&](QImage& image) {
            image.fill(Qt::transparent);
            auto painter = std::make_unique<QPainter>(&image);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->scale(scale, scale);
            painter->translate(-box.topLeft());
            return painter;
        };
        // What is cut out, the body's outline and the arms, is first filled into a mask of its
        // own (straight into its pixels, as the figure's facets are filled), then taken out of the
        // faces at once: cutting each facet out through the engine costs a fill of its own.
        QImage cut(layerSize, QImage::Format_ARGB32_Premultiplied);
        {
            const auto painter = layerPainter(cut);
            std::optional<DirectFill> direct = DirectFill::of(*painter);
            QPolygonF rings;
            for (int k = 0; k < bodySegments; ++k)
                rings << bottom[k].screen << top[k].screen;
            fillFacet(direct, *painter, convexHull(rings), Qt::black);
            for (const int i : arms.farthestFirst) {
                const ArmFacet& facet = arms.facets[i];
                if (boundsOf(facet.points.data(), facet.count).intersects(box))
                    fillFacet(direct, *painter, facet.points.data(), facet.count, Qt::black);
            }
        }
        QImage layer(layerSize, QImage::Format_ARGB32_Premultiplied);
        {
            const auto painter = layerPainter(layer);
            paintFaces(*painter, {});
            painter->resetTransform();
            painter->setCompositionMode(QPainter::CompositionMode_DestinationOut);
            painter->drawImage(0, 0, cut);
        }
        canvas.drawImage(box, layer);
    };
    // An opaque figure simply covers a shield behind it: drawn first, it needs no cutting.
    const bool shieldUnder = hasShield && !shieldInFront && opacity >= 1;

    QPolygonF shadow;
    for (int k = 0; k < bodySegments; ++k)
        shadow << (inAir > 0 ? m_camera.projectToScreenClamped(ring[k], size, 0.0).screen
                             : bottom[k].screen);
    const QColor shadowColor
        = withOpacity(0xFF000000, (inAir > 0 ? 0.15 * (1 - 0.6 * inAir) : 0.15) * opacity);
    // What is painted before the body may also lie under the body itself.
    const std::optional<OpaqueCover> cover = opaqueCover(o, body);
    // An opaque shield in front, painted last, hides what lies under its faces, the body's
    // cover only what is painted before the body.
    std::vector<OpaqueCover> own;
    if (shieldInFront && opacity >= 1)
        addShieldCovers(*shield, own);
    const std::size_t shieldCovers = own.size();
    if (cover)
        own.push_back(*cover);
    const LaterCovers underShield = hidden.withOwn(std::span(own.data(), shieldCovers));
    const LaterCovers underBody = hidden.withOwn(std::span(own.data(), own.size()));
    if (shieldUnder) {
        fillShape(canvas, shadow, shadowColor, underBody);
        shieldHidden = underBody;
        paintShield(false);
        paintArmPortion(canvas, arms, color, false, opacity, underBody);
    } else {
        paintArmPortion(canvas, arms, color, false, opacity, underBody);
        fillShape(canvas, shadow, shadowColor, underBody);
    }

    const QPointF view = viewDirection(m_camera, p);
    std::array<bool, bodySegments> drawn {};
    for (int k = 0; k < bodySegments; ++k) {
        const int n = (k + 1) % bodySegments;
        drawn[k] = !(cross(top[k].screen, top[n].screen, bottom[k].screen) > 0);
    }
    std::vector<Facet> faces;
    for (int k = 0; k < bodySegments; ++k) {
        if (!drawn[k])
            continue;
        const int n = (k + 1) % bodySegments;
        faces.push_back(
            { QPolygonF({ top[k].screen, top[n].screen, bottom[n].screen, bottom[k].screen }),
                (top[k].depth + top[n].depth + bottom[n].depth + bottom[k].depth) / 4,
                facetShade((k + 0.5) / bodySegments * twoPi, view),
                !drawn[(k + bodySegments - 1) % bodySegments], !drawn[n] });
    }
    // Only an opaque body fully in front of the eye's near plane has a known outline.
    if (cover)
        paintOpaqueBody(canvas, faces, color, underShield);
    else
        paintFarthestFirst(canvas, faces, color, opacity, underShield);
    QPolygonF cap;
    for (int k = 0; k < bodySegments; ++k)
        cap << top[k].screen;
    QColor capColor = scaledLightness(color, 1.1);
    capColor.setAlphaF(static_cast<float>(opacity));
    fillShape(canvas, cap, capColor, underShield);
    paintArmPortion(canvas, arms, color, true, opacity, underShield);

    if (const auto& number = figure->number) {
        number->block->paint(canvas, number->topLeft,
            withOpacity(
                colorProperty(object.properties(), "numberColor").value_or(0xFFFFFFFF), opacity));
    }
    if (const auto& name = figure->name) {
        paintPerspectiveText(canvas, *name->block, name->block->text(), name->style, name->topLeft,
            withOpacity(0xFFFFFFFF, 0.9 * opacity), { { 0xFF000000, 2 } });
    }

    if (hasShield && !shieldUnder)
        paintShield(!shieldInFront);
}

std::optional<PerspectiveViewPainter::FigureLabel> PerspectiveViewPainter::numberLabel(
    const StrategyObject& object, const PlayerBody& body)
{
    const QString number = textProperty(object.properties(), "jerseyNumber");
    if (body.radius < 8 || number.isEmpty())
        return std::nullopt;
    const PerspectiveTextStyle style { .fontSize = std::clamp(0.9 * body.radius, 8.0, 24.0),
        .fontWeight = 700 };
    const TextBlockPtr block = layOutPerspectiveText(number, style);
    const QPointF centre = (body.base + body.head) / 2;
    return FigureLabel { block, style, centre - QPointF(block->width() / 2, block->height() / 2) };
}

std::optional<PerspectiveViewPainter::FigureLabel> PerspectiveViewPainter::nameLabel(
    const StrategyObject& object, const PlayerBody& body)
{
    const QString name = textProperty(object.properties(), "playerName");
    if (body.radius < 12 || name.isEmpty())
        return std::nullopt;
    const PerspectiveTextStyle style { .fontSize = std::clamp(0.5 * body.radius, 6.0, 14.0),
        .fontWeight = 500 };
    const TextBlockPtr block = layOutPerspectiveText(name, style);
    double lowest = 0;
    for (int k = 0; k < bodySegments; ++k)
        lowest = std::max(lowest, body.bottom[k].screen.y());
    return FigureLabel { block, style, QPointF(body.base.x() - block->width() / 2, lowest + 2) };
}

std::optional<QRectF> PerspectiveViewPainter::projectedBox(
    const Position& p, double halfMeters, double bottom, double top, QSizeF size) const
{
    QPolygonF corners;
    for (const double dx : { -halfMeters, halfMeters }) {
        for (const double dy : { -halfMeters, halfMeters }) {
            for (const double elevation : { bottom, top }) {
                const auto point
                    = m_camera.projectToScreen(offsetMeters(m_camera, p, dx, dy), size, elevation);
                if (!point || !isSane(point->screen))
                    return std::nullopt;
                corners << point->screen;
            }
        }
    }
    // Antialiasing and the facets' overlap reach a little past the projected corners.
    constexpr double spill = 3;
    return corners.boundingRect().adjusted(-spill, -spill, spill, spill);
}

std::optional<QRectF> PerspectiveViewPainter::standingBounds(
    const PerspectiveProjectedObject& o, QSizeF size, const Figure* figure) const
{
    const Position& p = o.state.position();
    const double lift = 1.5 * PerspectiveCamera::inAirOf(o.state.customProperties());
    switch (o.object->type()) {
    case StrategyObjectType::player: {
        // The arms reach 0.72 m from the position and the shield 0.68 m; the shadow lies on
        // the ground.
        std::optional<Figure> own;
        if (figure == nullptr)
            figure = &own.emplace(figureOf(o, size));
        auto box = projectedBox(p, 0.75, 0.0, figure->body.e1, size);
        if (!box)
            return std::nullopt;
        if (const auto& number = figure->number)
            *box |= QRectF(number->topLeft, number->block->size());
        // The name's shadow is blurred a few pixels out.
        if (const auto& name = figure->name)
            *box |= QRectF(name->topLeft, name->block->size()).adjusted(-8, -8, 8, 8);
        return box;
    }
    case StrategyObjectType::cone:
        return projectedBox(p, 0.15, lift, lift + 0.23, size);
    case StrategyObjectType::triangleCone:
        return projectedBox(p, 0.2, lift, lift + 0.3, size);
    case StrategyObjectType::tacklingBag:
        return projectedBox(p, 0.35, 0.0, lift + 1.2, size);
    case StrategyObjectType::marker: {
        if (!isSane(o.point.screen))
            return std::nullopt;
        const double radius = std::clamp(0.8 * o.point.scale, 3.0, 30.0) + 3;
        return QRectF(o.point.screen - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    }
    default:
        return std::nullopt;
    }
}

std::optional<OpaqueCover> PerspectiveViewPainter::opaqueCover(
    const PerspectiveProjectedObject& o, const PlayerBody& body) const
{
    // Only a figure at full opacity, wholly in front of the near plane and seen from above its
    // base (its bottom is never painted) covers what lies under its outline.
    if (o.object->type() != StrategyObjectType::player
        || PerspectiveCamera::getDistanceOpacity(o.point.depth) < 1)
        return std::nullopt;
    if (!(m_camera.eyeHeight > body.e0))
        return std::nullopt;
    QPolygonF rings;
    double capBottom = -std::numeric_limits<double>::infinity();
    for (int k = 0; k < bodySegments; ++k) {
        if (!(body.bottom[k].depth > PerspectiveCamera::nearPlane)
            || !(body.top[k].depth > PerspectiveCamera::nearPlane))
            return std::nullopt;
        rings << body.bottom[k].screen << body.top[k].screen;
        capBottom = std::max(capBottom, body.top[k].screen.y());
    }
    if (!isSane(rings))
        return std::nullopt;
    // Where the cap meets the side faces two partial covers blend: only what lies below the
    // cap counts.
    return OpaqueCover(convexHull(rings), capBottom);
}

void PerspectiveViewPainter::addOpaqueCovers(const PerspectiveProjectedObject& o, QSizeF size,
    std::vector<OpaqueCover>& out, const Figure* figure) const
{
    if (o.object->type() != StrategyObjectType::player
        || PerspectiveCamera::getDistanceOpacity(o.point.depth) < 1)
        return;
    std::optional<PlayerBody> own;
    const PlayerBody& body = figure ? figure->body : own.emplace(playerBody(o, size));
    if (auto cover = opaqueCover(o, body))
        out.push_back(std::move(*cover));
    if (!flagProperty(o.object->properties(), "hasTacklingShield"))
        return;
    addShieldCovers(
        shieldBox(m_camera, o.state.position(), o.state.rotation(), body.e0, body.height, size),
        out);
}

void PerspectiveViewPainter::renderPyramid(QPainter& canvas, QSizeF size,
    const PerspectiveProjectedObject& o, int corners, double startAngle, double radius,
    double apexHeight, const LaterCovers& hidden) const
{
    const double opacity = PerspectiveCamera::getDistanceOpacity(o.point.depth);
    const Position& p = o.state.position();
    const double e0 = 1.5 * PerspectiveCamera::inAirOf(o.state.customProperties());
    std::vector<ProjectedPoint> base(static_cast<std::size_t>(corners));
    QPolygonF footprint;
    for (int k = 0; k < corners; ++k) {
        const double angle = static_cast<double>(k) / corners * twoPi + startAngle;
        base[k] = m_camera.projectToScreenClamped(
            offsetMeters(m_camera, p, radius * std::cos(angle), radius * std::sin(angle)), size,
            e0);
        footprint << base[k].screen;
    }
    const ProjectedPoint apex = m_camera.projectToScreenClamped(p, size, e0 + apexHeight);
    fillShape(canvas, footprint, withOpacity(0xFF000000, 0.15 * opacity), hidden);
    const QPointF view = viewDirection(m_camera, p);
    std::vector<Facet> sides;
    for (int k = 0; k < corners; ++k) {
        const int m = (k + 1) % corners;
        if (cross(base[k].screen, base[m].screen, apex.screen) < 0)
            continue;
        sides.push_back({ QPolygonF({ base[k].screen, base[m].screen, apex.screen }),
            (base[k].depth + base[m].depth + apex.depth) / 3,
            facetShade((k + 0.5) / corners * twoPi + startAngle, view) });
    }
    paintFarthestFirst(canvas, sides, o.object->color(), opacity, hidden);
}

void PerspectiveViewPainter::renderMarker(
    QPainter& canvas, const PerspectiveProjectedObject& o, const LaterCovers& hidden) const
{
    const double opacity = PerspectiveCamera::getDistanceOpacity(o.point.depth);
    const double radius = std::clamp(0.8 * o.point.scale, 3.0, 30.0);
    QPainterPath disc;
    disc.setFillRule(Qt::WindingFill);
    disc.addEllipse(o.point.screen, radius, radius);
    fillPathDirectly(canvas, disc, withOpacity(o.object->color(), opacity), hidden);
    strokePathDirectly(canvas, disc,
        strokePen(withOpacity(0xFF000000, 0.5 * opacity), std::clamp(0.06 * radius, 0.3, 1.5)),
        hidden);
}

void PerspectiveViewPainter::renderTacklingBag(QPainter& canvas, QSizeF size,
    const PerspectiveProjectedObject& o, const LaterCovers& hidden) const
{
    constexpr int facets = 16;
    const double opacity = PerspectiveCamera::getDistanceOpacity(o.point.depth);
    const Position& a = o.state.position();
    const int64_t color = o.object->color();
    const double lift = PerspectiveCamera::inAirOf(o.state.customProperties());
    std::array<Position, facets> ring;
    std::array<ProjectedPoint, facets> bottom;
    std::array<ProjectedPoint, facets> top;
    for (int i = 0; i < facets; ++i) {
        const double theta = static_cast<double>(i) / facets * twoPi;
        ring[i] = offsetMeters(m_camera, a, 0.35 * std::cos(theta), 0.35 * std::sin(theta));
        bottom[i] = m_camera.projectToScreenClamped(ring[i], size, 1.5 * lift);
        top[i] = m_camera.projectToScreenClamped(ring[i], size, 1.2 + 1.5 * lift);
    }
    QPolygonF shadow;
    for (int i = 0; i < facets; ++i)
        shadow << (lift > 0 ? m_camera.projectToScreenClamped(ring[i], size, 0.0).screen
                            : bottom[i].screen);
    fillShape(canvas, shadow,
        withOpacity(0xFF000000, (lift > 0 ? (1 - 0.6 * lift) * 0.15 : 0.15) * opacity), hidden);
    const QPointF view = viewDirection(m_camera, a);
    std::array<bool, facets> drawn {};
    bool inFront = true;
    for (int i = 0; i < facets; ++i) {
        const int n = (i + 1) % facets;
        drawn[i] = !(cross(top[i].screen, top[n].screen, bottom[i].screen) > 0);
        inFront = inFront && bottom[i].depth > PerspectiveCamera::nearPlane
            && top[i].depth > PerspectiveCamera::nearPlane;
    }
    std::vector<Facet> sides;
    for (int i = 0; i < facets; ++i) {
        if (!drawn[i])
            continue;
        const int n = (i + 1) % facets;
        sides.push_back(
            { QPolygonF({ top[i].screen, top[n].screen, bottom[n].screen, bottom[i].screen }),
                (top[i].depth + top[n].depth + bottom[n].depth + bottom[i].depth) / 4,
                facetShade((i + 0.5) / facets * twoPi, view), !drawn[(i + facets - 1) % facets],
                !drawn[n] });
    }
    // An opaque bag wholly in front of the eye is painted as an opaque figure's body is.
    if (opacity >= 1 && inFront)
        paintOpaqueBody(canvas, sides, color, hidden);
    else
        paintFarthestFirst(canvas, sides, color, opacity, hidden);
    // The top shows only when the eye is above it.
    if (!(cross(top[0].screen, top[1].screen, top[2].screen) > 0))
        return;
    QPolygonF lid;
    for (const ProjectedPoint& point : top)
        lid << point.screen;
    QColor lighter = scaledLightness(color, 1.25);
    lighter.setAlphaF(static_cast<float>(opacity));
    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    outline.addPolygon(lid);
    outline.closeSubpath();
    fillPathDirectly(canvas, outline, lighter, hidden);
    strokePathDirectly(canvas, outline, strokePen(withOpacity(color, 0.4 * opacity), 1.0), hidden);
}

} // namespace velmora
