#include "presentation/painters/perspective/perspective_view_painter.h"

#include "activities/core/activity.h"
#include "activities/core/argb_color.h"
#include "core/json.h"
#include "data/models/json_map.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>

namespace velmora {

namespace {

QColor scaledLightness(int64_t argb, double factor)
{
    const QColor hsl = argbColor(argb).toHsl();
    const float lightness = static_cast<float>(std::clamp(hsl.lightnessF() * factor, 0.0, 1.0));
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness, hsl.alphaF()).toRgb();
}

// A pen of the view: fixed screen width, round cap and miter join unless told.
QPen strokePen(int64_t argb, double width)
{
    QPen pen(argbColor(argb), width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void fillPolygon(QPainter& canvas, const QPolygonF& polygon, const QColor& color)
{
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(color);
    canvas.drawPolygon(polygon);
}

Position lerp(const Position& a, const Position& b, double t)
{
    return { a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y()) };
}

// Runs of projected points: a point that does not project ends the current run.
class RunPath {
public:
    explicit RunPath(QPainter& canvas)
        : m_canvas(canvas)
    {
    }
    ~RunPath() { flush(); }

    void add(const std::optional<ProjectedPoint>& point)
    {
        if (!point) {
            flush();
            return;
        }
        if (m_started)
            m_path.lineTo(point->screen);
        else
            m_path.moveTo(point->screen);
        m_started = true;
    }

    void flush()
    {
        if (m_started) {
            m_canvas.setBrush(Qt::NoBrush);
            m_canvas.drawPath(m_path);
        }
        m_path.clear();
        m_started = false;
    }

private:
    QPainter& m_canvas;
    QPainterPath m_path;
    bool m_started = false;
};

QString textProperty(const JsonMap& properties, const char* key)
{
    const Json& map = properties.json();
    if (!map.is_object())
        return {};
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                              : QString();
}

double cross(QPointF a, QPointF b, QPointF c)
{
    return (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
}

QColor shaded(int64_t argb, double k, double opacity)
{
    const QColor base = argbColor(argb);
    const auto channel
        = [k](int c) { return std::clamp(static_cast<int>(std::round(c * k)), 0, 255); };
    QColor result(channel(base.red()), channel(base.green()), channel(base.blue()));
    result.setAlphaF(static_cast<float>(opacity));
    return result;
}

bool flagProperty(const JsonMap& properties, const char* key)
{
    const Json& map = properties.json();
    if (!map.is_object())
        return false;
    const auto it = map.find(key);
    return it != map.end() && it->is_boolean() && it->get<bool>();
}

bool sameDouble(double a, double b)
{
    return a == b; // a NaN never equals, so it counts as a difference
}

} // namespace

int PerspectiveRenderItem::subPriority() const
{
    if (structure != nullptr || !object)
        return 2;
    switch (object->object->type()) {
    case StrategyObjectType::player:
        return 1;
    case StrategyObjectType::ball:
        return 3;
    default:
        return 2;
    }
}

PerspectiveViewPainter::PerspectiveViewPainter(PerspectiveCamera camera,
    std::vector<StrategyObject> objects, std::shared_ptr<const ObjectStateMap> animatedStates,
    FrameStateLookup frameStateLookup, std::shared_ptr<const Perspective3DScene> scene,
    std::shared_ptr<const Activity> activity)
    : m_camera(std::move(camera))
    , m_objects(std::move(objects))
    , m_animatedStates(std::move(animatedStates))
    , m_frameStateLookup(std::move(frameStateLookup))
    , m_scene(scene ? std::move(scene) : std::make_shared<const Perspective3DScene>())
    , m_activity(std::move(activity))
{
}

void PerspectiveViewPainter::paint(QPainter& canvas, QSizeF size) const
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    paintSky(canvas, size);
    paintGround(canvas, size);
    paintGroundZones(canvas, size);
    paintFieldLines(canvas, size);
    paintObjectsAndStructures(canvas, size);
    renderPlayerInfoHUD(canvas);
    canvas.restore();
}

bool PerspectiveViewPainter::shouldRepaint(const PerspectiveViewPainter& previous) const
{
    if (m_animatedStates != previous.m_animatedStates)
        return true;
    const PerspectiveCamera& a = m_camera;
    const PerspectiveCamera& b = previous.m_camera;
    if (!sameDouble(a.eyePosition.x(), b.eyePosition.x())
        || !sameDouble(a.eyePosition.y(), b.eyePosition.y()) || !sameDouble(a.yaw, b.yaw)
        || !sameDouble(a.lookOffsetYaw, b.lookOffsetYaw)
        || !sameDouble(a.lookOffsetPitch, b.lookOffsetPitch) || !sameDouble(a.fov, b.fov))
        return true;
    if (m_objects.size() != previous.m_objects.size() || m_scene != previous.m_scene)
        return true;
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        const StrategyObject& x = m_objects[i];
        const StrategyObject& y = previous.m_objects[i];
        if (x.id() != y.id() || x.color() != y.color()
            || x.isGloballyVisible() != y.isGloballyVisible())
            return true;
        // Written out in the map's own order, so a reordered map repaints too.
        if (x.properties().json().dump() != y.properties().json().dump())
            return true;
    }
    return false;
}

std::optional<ObjectState> PerspectiveViewPainter::objectState(const QString& id) const
{
    if (m_animatedStates) {
        if (const ObjectState* state = m_animatedStates->find(id))
            return *state;
    }
    if (!m_frameStateLookup)
        return std::nullopt;
    return m_frameStateLookup(id).value(id);
}

int PerspectiveViewPainter::layerOf(StrategyObjectType type)
{
    switch (type) {
    case StrategyObjectType::drawing:
    case StrategyObjectType::areaHighlight:
    case StrategyObjectType::polygonAnnotation:
    case StrategyObjectType::crossMark:
    case StrategyObjectType::lining:
    case StrategyObjectType::measure:
        return 0;
    case StrategyObjectType::annotation:
        return 2;
    default:
        return 1;
    }
}

void PerspectiveViewPainter::sortRenderItems(std::vector<PerspectiveRenderItem>& items)
{
    std::stable_sort(items.begin(), items.end(),
        [](const PerspectiveRenderItem& a, const PerspectiveRenderItem& b) {
            if (a.layer != b.layer)
                return a.layer < b.layer;
            if (a.depth != b.depth)
                return a.depth > b.depth;
            return a.subPriority() < b.subPriority();
        });
}

double PerspectiveViewPainter::objectElevation(
    const StrategyObject& object, const ObjectState& state) const
{
    const double inAir = PerspectiveCamera::inAirOf(state.customProperties());
    if (object.type() != StrategyObjectType::ball || !m_activity)
        return 1.5 * inAir;
    const double onGround = PerspectiveCamera::onGroundOf(state.customProperties());
    const double carry = m_activity->ballCarryElevation();
    return carry + (m_activity->ballGroundElevation() - carry) * onGround
        + inAir * m_activity->ballInAirElevation();
}

std::vector<PerspectiveRenderItem> PerspectiveViewPainter::renderItems(QSizeF size) const
{
    const double t = m_camera.yaw + m_camera.lookOffsetYaw;
    const double cosT = std::cos(t);
    const double sinT = std::sin(t);
    std::vector<PerspectiveRenderItem> items;
    items.reserve(m_objects.size() + m_scene->structures.size());
    for (const StrategyObject& object : m_objects) {
        if (!object.isGloballyVisible() || object.id() == m_camera.viewpointPlayerId)
            continue;
        std::optional<ObjectState> state = objectState(object.id());
        if (!state || !state->isVisible())
            continue;
        const double elevation = objectElevation(object, *state);
        std::optional<ProjectedPoint> point
            = m_camera.projectToScreen(state->position(), size, elevation);
        if (!point || !point->isVisible) {
            point.reset();
            switch (object.type()) {
            case StrategyObjectType::player: {
                const double ahead = (state->position().x() - m_camera.eyePosition.x())
                        * m_camera.metersPerUnitX * cosT
                    + (state->position().y() - m_camera.eyePosition.y()) * m_camera.metersPerUnitY
                        * sinT;
                if (ahead > 0.5 && ahead < 80)
                    point
                        = m_camera.projectToScreenClamped(state->position(), size, elevation + 0.9);
                break;
            }
            case StrategyObjectType::drawing:
            case StrategyObjectType::annotation:
            case StrategyObjectType::areaHighlight:
            case StrategyObjectType::polygonAnnotation:
            case StrategyObjectType::lining:
            case StrategyObjectType::measure:
                point = m_camera.projectToScreenClamped(state->position(), size, 0.0);
                break;
            default:
                break;
            }
        }
        if (!point)
            continue;
        PerspectiveRenderItem item;
        item.layer = layerOf(object.type());
        item.depth = m_camera.getPitchedForwardDepth(state->position(), size);
        item.object = PerspectiveProjectedObject { &object, std::move(*state), *point };
        items.push_back(std::move(item));
    }
    for (const Perspective3DStructure& structure : m_scene->structures) {
        PerspectiveRenderItem item;
        item.structure = &structure;
        item.layer = 1;
        item.depth = m_camera.getPitchedForwardDepth(structure.anchor, size);
        items.push_back(std::move(item));
    }
    sortRenderItems(items);
    return items;
}

void PerspectiveViewPainter::paintObjectsAndStructures(QPainter& canvas, QSizeF size) const
{
    for (const PerspectiveRenderItem& item : renderItems(size)) {
        if (item.structure != nullptr)
            renderStructure(canvas, size, *item.structure);
        else
            renderObject(canvas, size, *item.object);
    }
}

QString PerspectiveViewPainter::hudLabel(const StrategyObject& viewpoint)
{
    const QString number = textProperty(viewpoint.properties(), "jerseyNumber");
    const QString name = textProperty(viewpoint.properties(), "playerName");
    QString label = QStringLiteral("  #") + number;
    if (!name.isEmpty())
        label += QLatin1Char(' ') + name;
    return label;
}

void PerspectiveViewPainter::renderPlayerInfoHUD(QPainter& canvas) const
{
    const auto viewpoint = std::find_if(m_objects.begin(), m_objects.end(),
        [&](const StrategyObject& o) { return o.id() == m_camera.viewpointPlayerId; });
    if (viewpoint == m_objects.end())
        return;
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(argbColor(viewpoint->color()));
    canvas.drawEllipse(QPointF(20, 30), 8, 8);
    QFont font = canvas.font();
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    canvas.setFont(font);
    const QFontMetricsF metrics(font);
    canvas.setPen(QColor(255, 255, 255));
    canvas.drawText(QPointF(32, 22 + metrics.ascent()), hudLabel(*viewpoint));
}

double PerspectiveViewPainter::pitchedHorizonY(QSizeF size) const
{
    const double focal = m_camera.focalLength(size);
    const double base = std::atan2((0.5 - 0.35) * size.height(), focal);
    return size.height() / 2 - focal * std::tan(base + m_camera.lookOffsetPitch);
}

void PerspectiveViewPainter::paintSky(QPainter& canvas, QSizeF size) const
{
    const double horizon = pitchedHorizonY(size);
    if (horizon <= 0)
        return;
    const QRectF rect(0, 0, size.width(), std::min(horizon, size.height()));
    QLinearGradient gradient(QPointF(size.width() / 2, 0), QPointF(size.width() / 2, horizon));
    gradient.setColorAt(0, argbColor(m_scene->environment.skyTopColor));
    gradient.setColorAt(1, argbColor(m_scene->environment.skyBottomColor));
    canvas.fillRect(rect, gradient);
}

void PerspectiveViewPainter::paintGround(QPainter& canvas, QSizeF size) const
{
    const double horizon = std::max(0.0, pitchedHorizonY(size));
    if (horizon >= size.height())
        return;
    const PerspectiveGroundStyle& style = m_scene->groundStyle;
    const bool grass = style.pattern == GroundPattern::grassStripes;
    const QRectF rect(0, horizon, size.width(), size.height() - horizon);
    canvas.fillRect(rect, grass ? scaledLightness(style.color, 1.1) : argbColor(style.color));
    if (!grass)
        return;
    canvas.save();
    canvas.setClipRect(rect);
    const double L = m_camera.metersPerUnitX;
    const double W = m_camera.metersPerUnitY;
    const double s = style.stripeStart;
    const double e = style.stripeEnd;
    const auto quad = [&](double x0, double y0, double x1, double y1, int64_t color) {
        renderProjectedPolygon(
            canvas, size, { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } }, color, 16);
    };
    if (style.marginWidth > 0) {
        const double m = style.marginWidth;
        quad((s - m) / L, -m / W, s / L, (W + m) / W, style.color);
        quad(e / L, -m / W, (e + m) / L, (W + m) / W, style.color);
        quad(s / L, -m / W, e / L, 0, style.color);
        quad(s / L, 1, e / L, (W + m) / W, style.color);
    }
    const int64_t dark = static_cast<int64_t>(scaledLightness(style.color, 0.9).rgba());
    const int64_t light = static_cast<int64_t>(scaledLightness(style.color, 1.1).rgba());
    const bool along = style.stripeDirection == StripeDirection::alongLength;
    const double span = along ? W : e - s;
    const int n = mowingBandCount(style.centeredStripes, span, style.stripeWidth);
    const double band = span / n;
    for (int i = 0; i < n; ++i) {
        const int64_t color = i % 2 == 0 ? dark : light;
        if (along)
            quad(s / L, band * i / W, e / L, band * (i + 1) / W, color);
        else
            quad((s + band * i) / L, 0, (s + band * (i + 1)) / L, 1, color);
    }
    canvas.restore();
}

void PerspectiveViewPainter::paintGroundZones(QPainter& canvas, QSizeF size) const
{
    if (m_scene->groundZones.empty())
        return;
    const double horizon = std::max(0.0, pitchedHorizonY(size));
    canvas.save();
    canvas.setClipRect(QRectF(0, horizon, size.width(), size.height() - horizon));
    for (const PerspectiveGroundZone& zone : m_scene->groundZones)
        renderProjectedPolygon(canvas, size, zone.points, zone.color);
    canvas.restore();
}

std::vector<Position> PerspectiveViewPainter::clipPolygonNearPlane(
    const std::vector<Position>& points, QSizeF size) const
{
    std::vector<Position> result;
    const std::size_t n = points.size();
    if (n == 0)
        return result;
    std::vector<double> depth(n);
    for (std::size_t i = 0; i < n; ++i)
        depth[i] = m_camera.getPitchedForwardDepth(points[i], size);
    const double near = PerspectiveCamera::nearPlane;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        const bool curIn = depth[i] > near;
        const bool nextIn = depth[j] > near;
        const auto crossing
            = [&] { return lerp(points[i], points[j], (near - depth[i]) / (depth[j] - depth[i])); };
        if (curIn && nextIn) {
            result.push_back(points[j]);
        } else if (curIn) {
            result.push_back(crossing());
        } else if (nextIn) {
            result.push_back(crossing());
            result.push_back(points[j]);
        }
    }
    return result;
}

void PerspectiveViewPainter::renderProjectedPolygon(QPainter& canvas, QSizeF size,
    const std::vector<Position>& points, int64_t color, int samplesPerEdge) const
{
    if (points.size() < 3)
        return;
    std::vector<Position> dense;
    dense.reserve(points.size() * static_cast<std::size_t>(samplesPerEdge));
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Position& a = points[i];
        const Position& b = points[(i + 1) % points.size()];
        for (int j = 0; j < samplesPerEdge; ++j)
            dense.push_back(lerp(a, b, static_cast<double>(j) / samplesPerEdge));
    }
    const std::vector<Position> clipped = clipPolygonNearPlane(dense, size);
    if (clipped.size() < 3)
        return;
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(clipped.size()));
    for (const Position& p : clipped)
        polygon << m_camera.projectToScreenClamped(p, size).screen;
    fillPolygon(canvas, polygon, argbColor(color));
}

void PerspectiveViewPainter::paintFieldLines(QPainter& canvas, QSizeF size) const
{
    for (const PerspectiveFieldLine& line : m_scene->lines) {
        const QPen pen = strokePen(line.color, line.strokeWidth);
        if (line.isDashed)
            renderProjectedDashedLine(canvas, size, line, pen);
        else
            renderProjectedLine(canvas, size, line.start, line.end, pen);
        if (line.label)
            renderLineLabel(canvas, size, line.start, line.end, *line.label);
    }
    for (const PerspectiveFieldArc& arc : m_scene->arcs)
        renderProjectedArc(canvas, size, arc);
}

void PerspectiveViewPainter::renderProjectedLine(QPainter& canvas, QSizeF size,
    const Position& start, const Position& end, const QPen& pen, int segments) const
{
    const double a = m_camera.clipNearPlanePitchedT(start, end, size);
    if (a >= 1)
        return;
    const double b = m_camera.clipNearPlanePitchedT(end, start, size);
    const double c = b >= 1 ? 1 : 1 - b;
    const Position from = lerp(start, end, a);
    const Position to = lerp(start, end, c);
    canvas.setPen(pen);
    RunPath run(canvas);
    for (int i = 0; i <= segments; ++i)
        run.add(m_camera.projectToScreen(lerp(from, to, static_cast<double>(i) / segments), size));
}

std::vector<std::pair<double, double>> PerspectiveViewPainter::dashIntervals(
    const PerspectiveFieldLine& line, double metersX, double metersY)
{
    std::vector<std::pair<double, double>> result;
    const double dx = (line.end.x() - line.start.x()) * metersX;
    const double dy = (line.end.y() - line.start.y()) * metersY;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double dash = line.dashLength;
    const double gap = line.gapLength.value_or(line.dashLength);
    // A dash or gap that is not positive would never advance along the line.
    if (!(length >= 0.001) || !(dash > 0) || !(gap > 0))
        return result;
    double pos = line.dashOffset > 0 ? line.dashOffset : 0;
    bool drawing = true;
    while (pos < length) {
        const double next = std::min(pos + (drawing ? dash : gap), length);
        if (drawing)
            result.emplace_back(pos, next);
        drawing = !drawing;
        pos = next;
    }
    return result;
}

void PerspectiveViewPainter::renderProjectedDashedLine(
    QPainter& canvas, QSizeF size, const PerspectiveFieldLine& line, const QPen& pen) const
{
    const double dx = (line.end.x() - line.start.x()) * m_camera.metersPerUnitX;
    const double dy = (line.end.y() - line.start.y()) * m_camera.metersPerUnitY;
    const double length = std::sqrt(dx * dx + dy * dy);
    for (const auto& [from, to] :
        dashIntervals(line, m_camera.metersPerUnitX, m_camera.metersPerUnitY))
        renderProjectedLine(canvas, size, lerp(line.start, line.end, from / length),
            lerp(line.start, line.end, to / length), pen, 4);
}

void PerspectiveViewPainter::renderProjectedArc(
    QPainter& canvas, QSizeF size, const PerspectiveFieldArc& arc) const
{
    if (arc.segments < 1)
        return;
    canvas.setPen(strokePen(arc.color, arc.strokeWidth));
    RunPath run(canvas);
    for (int i = 0; i <= arc.segments; ++i) {
        if (arc.isDashed && (i / 2) % 2 == 1) {
            run.flush();
            continue;
        }
        const double angle
            = arc.startAngle + (static_cast<double>(i) / arc.segments) * arc.sweepAngle;
        run.add(m_camera.projectToScreen(Position(arc.center.x() + std::cos(angle) * arc.radiusX,
                                             arc.center.y() + std::sin(angle) * arc.radiusY),
            size));
    }
}

void PerspectiveViewPainter::renderLineLabel(QPainter& canvas, QSizeF size, const Position& start,
    const Position& end, const QString& text) const
{
    const auto point = m_camera.projectToScreen(lerp(start, end, 0.5), size);
    if (!point || !point->isVisible)
        return;
    const double fontSize = std::clamp(point->scale * 0.5, 6.0, 18.0);
    if (fontSize < 7)
        return;
    QFont font = canvas.font();
    font.setPixelSize(static_cast<int>(std::round(fontSize)));
    font.setWeight(QFont::Medium);
    canvas.setFont(font);
    const QFontMetricsF metrics(font);
    QColor color(255, 255, 255);
    color.setAlphaF(static_cast<float>(0.7 * PerspectiveCamera::getDistanceOpacity(point->depth)));
    canvas.setPen(color);
    canvas.drawText(QPointF(point->screen.x() - metrics.horizontalAdvance(text) / 2,
                        point->screen.y() + 4 + metrics.ascent()),
        text);
}

void PerspectiveViewPainter::renderStructure(
    QPainter& canvas, QSizeF size, const Perspective3DStructure& s) const
{
    for (const Perspective3DEdge& edge : s.backEdges)
        renderStructureEdge(canvas, size, edge);
    for (const Perspective3DFace& face : s.faces)
        renderStructureFace(canvas, size, face);
    for (const Perspective3DEdge& edge : s.frontEdges)
        renderStructureEdge(canvas, size, edge);
}

void PerspectiveViewPainter::renderStructureEdge(
    QPainter& canvas, QSizeF size, const Perspective3DEdge& edge) const
{
    if (edge.thickness) {
        renderStructureEdgeAsStrip(canvas, size, edge);
        return;
    }
    canvas.setPen(strokePen(edge.color, edge.strokeWidth));
    RunPath run(canvas);
    for (int i = 0; i <= 8; ++i) {
        const double t = i / 8.0;
        run.add(m_camera.projectToScreen(lerp(edge.start, edge.end, t), size,
            edge.startHeight + t * (edge.endHeight - edge.startHeight)));
    }
}

void PerspectiveViewPainter::renderStructureEdgeAsStrip(
    QPainter& canvas, QSizeF size, const Perspective3DEdge& edge) const
{
    std::vector<ProjectedPoint> kept;
    for (int i = 0; i <= 8; ++i) {
        const double t = i / 8.0;
        if (auto p = m_camera.projectToScreen(lerp(edge.start, edge.end, t), size,
                edge.startHeight + t * (edge.endHeight - edge.startHeight)))
            kept.push_back(*p);
    }
    const std::size_t n = kept.size();
    if (n < 2)
        return;
    QPolygonF left;
    QPolygonF right;
    for (std::size_t k = 0; k < n; ++k) {
        const QPointF d = k == 0 ? kept[1].screen - kept[0].screen
            : k == n - 1         ? kept[n - 1].screen - kept[n - 2].screen
                                 : kept[k + 1].screen - kept[k - 1].screen;
        const double length = std::hypot(d.x(), d.y());
        if (length < 0.001)
            continue;
        const double half = *edge.thickness / 2 * kept[k].scale;
        const QPointF normal = QPointF(-d.y(), d.x()) / length * half;
        left << kept[k].screen + normal;
        right << kept[k].screen - normal;
    }
    if (left.size() < 2)
        return;
    std::reverse(right.begin(), right.end());
    QPolygonF outline(left);
    outline.append(right);
    fillPolygon(canvas, outline, argbColor(edge.color));
}

void PerspectiveViewPainter::renderStructureFace(
    QPainter& canvas, QSizeF size, const Perspective3DFace& face) const
{
    QPolygonF polygon;
    const auto side = [&](const Position& a, const Position& b, double ha, double hb) {
        for (int i = 0; i <= 8; ++i) {
            const double t = i / 8.0;
            if (auto p = m_camera.projectToScreen(lerp(a, b, t), size, ha + t * (hb - ha)))
                polygon << p->screen;
        }
    };
    side(face.upperStart, face.upperEnd, face.upperStartHeight, face.upperEndHeight);
    side(face.lowerEnd, face.lowerStart, face.lowerEndHeight, face.lowerStartHeight);
    if (polygon.size() < 3)
        return;
    fillPolygon(canvas, polygon, argbColor(face.color));
}

void PerspectiveViewPainter::renderObject(
    QPainter& canvas, QSizeF size, const PerspectiveProjectedObject& o) const
{
    switch (o.object->type()) {
    case StrategyObjectType::ball:
        renderBall(canvas, size, o);
        break;
    case StrategyObjectType::player:
        renderPlayer(canvas, size, o);
        break;
    default:
        // The other kinds' 3D renderers are not built yet: they are culled and sorted but draw
        // nothing.
        break;
    }
}

QPolygonF PerspectiveViewPainter::convexHull(const QPolygonF& points)
{
    if (points.size() < 3)
        return points;
    QPolygonF sorted = points;
    std::sort(sorted.begin(), sorted.end(),
        [](QPointF a, QPointF b) { return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y(); });
    QPolygonF chain;
    const auto push = [&chain](QPointF p) {
        while (chain.size() >= 2 && cross(chain[chain.size() - 2], chain.back(), p) <= 0)
            chain.pop_back();
        chain << p;
    };
    for (const QPointF& p : sorted)
        push(p);
    const qsizetype lower = chain.size();
    for (qsizetype i = sorted.size() - 2; i >= 0; --i) {
        while (chain.size() > lower && cross(chain[chain.size() - 2], chain.back(), sorted[i]) <= 0)
            chain.pop_back();
        chain << sorted[i];
    }
    chain.pop_back();
    return chain;
}

void PerspectiveViewPainter::renderPlayer(
    QPainter& canvas, QSizeF size, const PerspectiveProjectedObject& o) const
{
    constexpr int segments = 24;
    constexpr double twoPi = 6.283185307179586;
    const StrategyObject& object = *o.object;
    const Position& p = o.state.position();
    const double r = o.state.rotation();
    const double inAir = PerspectiveCamera::inAirOf(o.state.customProperties());
    const double onGround = PerspectiveCamera::onGroundOf(o.state.customProperties());
    const double opacity = PerspectiveCamera::getDistanceOpacity(o.point.depth);
    const double mX = m_camera.metersPerUnitX;
    const double mY = m_camera.metersPerUnitY;
    const auto offset = [&](const Position& q, double dx, double dy) {
        return Position(q.x() + dx / mX, q.y() + dy / mY);
    };
    const double e0 = 1.5 * inAir;
    const double height = 1.8 * (1 - 0.55 * onGround);
    const double e1 = e0 + height;

    std::array<ProjectedPoint, segments> bottom;
    std::array<ProjectedPoint, segments> top;
    for (int k = 0; k < segments; ++k) {
        const double theta = k * twoPi / segments;
        const Position q = offset(p, 0.35 * std::cos(theta), 0.35 * std::sin(theta));
        bottom[k] = m_camera.projectToScreenClamped(q, size, e0);
        top[k] = m_camera.projectToScreenClamped(q, size, e1);
    }
    const QPointF base = m_camera.projectToScreenClamped(p, size, e0).screen;
    const QPointF head = m_camera.projectToScreenClamped(p, size, e1).screen;
    const auto baseProjection = m_camera.projectToScreen(p, size, e0);
    const double radius
        = std::clamp((baseProjection ? baseProjection->scale : o.point.scale) * 0.35, 3.0, 80.0);

    QPolygonF shadow;
    for (int k = 0; k < segments; ++k) {
        const double theta = k * twoPi / segments;
        shadow << (inAir > 0
                ? m_camera
                      .projectToScreenClamped(
                          offset(p, 0.35 * std::cos(theta), 0.35 * std::sin(theta)), size, 0.0)
                      .screen
                : bottom[k].screen);
    }
    QColor shadowColor(0, 0, 0);
    shadowColor.setAlphaF(
        static_cast<float>((inAir > 0 ? 0.15 * (1 - 0.6 * inAir) : 0.15) * opacity));
    fillPolygon(canvas, shadow, shadowColor);

    double vx = (p.x() - m_camera.eyePosition.x()) * mX;
    double vy = (p.y() - m_camera.eyePosition.y()) * mY;
    const double length = std::hypot(vx, vy);
    if (length > 0.001) {
        vx /= length;
        vy /= length;
    } else {
        vx = 1;
        vy = 0;
    }
    struct Face {
        QPolygonF polygon;
        double depth;
        double shade;
    };
    std::vector<Face> faces;
    for (int k = 0; k < segments; ++k) {
        const int n = (k + 1) % segments;
        const double c = cross(top[k].screen, top[n].screen, bottom[k].screen);
        if (!(c <= 0) && !std::isnan(c))
            continue;
        const double phi = (k + 0.5) / segments * twoPi;
        faces.push_back(
            { QPolygonF({ top[k].screen, top[n].screen, bottom[n].screen, bottom[k].screen }),
                (top[k].depth + top[n].depth + bottom[n].depth + bottom[k].depth) / 4,
                0.3 + 0.7 * std::max(0.0, -(std::cos(phi) * vx + std::sin(phi) * vy)) });
    }
    std::stable_sort(
        faces.begin(), faces.end(), [](const Face& a, const Face& b) { return a.depth > b.depth; });
    for (const Face& face : faces) {
        const QColor color = shaded(object.color(), face.shade, opacity);
        QPainterPath path;
        path.addPolygon(face.polygon);
        path.closeSubpath();
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(color);
        canvas.drawPath(path);
        canvas.setBrush(Qt::NoBrush);
        canvas.setPen(QPen(color, 0.5));
        canvas.drawPath(path);
    }
    QPolygonF cap;
    for (const ProjectedPoint& point : top)
        cap << point.screen;
    QColor capColor = scaledLightness(object.color() | 0xFF000000, 1.1);
    capColor.setAlphaF(static_cast<float>(opacity));
    fillPolygon(canvas, cap, capColor);

    const QString number = textProperty(object.properties(), "jerseyNumber");
    if (radius >= 8 && !number.isEmpty()) {
        QFont font = canvas.font();
        font.setPixelSize(static_cast<int>(std::round(std::clamp(0.9 * radius, 8.0, 24.0))));
        font.setWeight(QFont::Bold);
        canvas.setFont(font);
        const Json& map = object.properties().json();
        int64_t numberColor = 0xFFFFFFFF;
        if (map.is_object()) {
            const auto it = map.find("numberColor");
            if (it != map.end() && it->is_number_integer())
                numberColor = it->get<int64_t>();
        }
        QColor color = argbColor(numberColor);
        color.setAlphaF(static_cast<float>(opacity));
        canvas.setPen(color);
        const QFontMetricsF metrics(font);
        const QPointF centre = (base + head) / 2;
        canvas.drawText(QPointF(centre.x() - metrics.horizontalAdvance(number) / 2,
                            centre.y() - metrics.height() / 2 + metrics.ascent()),
            number);
    }
    const QString name = textProperty(object.properties(), "playerName");
    if (radius >= 12 && !name.isEmpty()) {
        QFont font = canvas.font();
        font.setPixelSize(static_cast<int>(std::round(std::clamp(0.5 * radius, 6.0, 14.0))));
        font.setWeight(QFont::Medium);
        canvas.setFont(font);
        double lowest = 0;
        for (const ProjectedPoint& point : bottom)
            lowest = std::max(lowest, point.screen.y());
        QColor color(255, 255, 255);
        color.setAlphaF(static_cast<float>(0.9 * opacity));
        canvas.setPen(color);
        const QFontMetricsF metrics(font);
        canvas.drawText(
            QPointF(base.x() - metrics.horizontalAdvance(name) / 2, lowest + 2 + metrics.ascent()),
            name);
    }

    if (!flagProperty(object.properties(), "hasTacklingShield"))
        return;
    const double fx = std::cos(r);
    const double fy = std::sin(r);
    const double sx = -std::sin(r);
    const double sy = std::cos(r);
    const Position centre = offset(p, 0.47 * fx, 0.47 * fy);
    const bool inFront
        = m_camera.getPitchedForwardDepth(centre, size) <= m_camera.getPitchedForwardDepth(p, size);
    std::array<ProjectedPoint, 8> corner;
    const double heights[2] = { e0 + height * 0.3 / 1.8, e0 + height * 1.2 / 1.8 };
    const double across[2] = { -1, 1 };
    const double along[2] = { -0.075, 0.075 };
    for (int h = 0; h < 2; ++h)
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b)
                corner[4 * h + 2 * a + b] = m_camera.projectToScreenClamped(
                    offset(centre, along[b] * fx + 0.4 * across[a] * sx,
                        along[b] * fy + 0.4 * across[a] * sy),
                    size, heights[h]);
    const int faceIndices[6][4] = { { 1, 3, 7, 5 }, { 2, 0, 4, 6 }, { 0, 1, 5, 4 }, { 3, 2, 6, 7 },
        { 4, 5, 7, 6 }, { 1, 0, 2, 3 } };
    std::vector<std::pair<double, int>> order;
    for (int f = 0; f < 6; ++f) {
        double depth = 0;
        for (int i : faceIndices[f])
            depth += corner[i].depth / 4;
        order.emplace_back(depth, f);
    }
    std::stable_sort(
        order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    canvas.save();
    if (!inFront) {
        QPolygonF ring;
        for (const ProjectedPoint& point : bottom)
            ring << point.screen;
        for (const ProjectedPoint& point : top)
            ring << point.screen;
        QPainterPath silhouette;
        silhouette.addPolygon(convexHull(ring));
        QPainterPath view;
        view.addRect(QRectF(QPointF(0, 0), size));
        canvas.setClipPath(view.subtracted(silhouette));
    }
    for (const auto& entry : order) {
        const int f = entry.second;
        const QPointF k0 = corner[faceIndices[f][0]].screen;
        const QPointF k1 = corner[faceIndices[f][1]].screen;
        const QPointF k3 = corner[faceIndices[f][3]].screen;
        const double area = cross(k0, k1, k3);
        if (!(area >= 0) && !std::isnan(area))
            continue;
        const int q = std::clamp(
            static_cast<int>(std::round(std::fabs(area) / (std::fabs(area) + 100) * 30 + 40)), 0,
            80);
        QPolygonF polygon;
        for (int i : faceIndices[f])
            polygon << corner[i].screen;
        QColor grey(q, q, q);
        grey.setAlphaF(static_cast<float>(opacity));
        QColor seam(0, 0, 0);
        seam.setAlphaF(static_cast<float>(0.3 * opacity));
        canvas.setPen(QPen(seam, 0.5));
        canvas.setBrush(grey);
        canvas.drawPolygon(polygon);
    }
    canvas.restore();
}

void PerspectiveViewPainter::renderBall(
    QPainter& canvas, QSizeF size, const PerspectiveProjectedObject& o) const
{
    const double opacity = PerspectiveCamera::getDistanceOpacity(o.point.depth);
    const double radius = std::clamp(o.point.scale * 0.18, 1.5, 80.0);
    const Position& position = o.state.position();
    const ProjectedPoint ground = m_camera.projectToScreenClamped(position, size, 0.0);
    const double rs = std::clamp(ground.scale * 0.18, 1.5, 80.0);
    QColor shadow(0, 0, 0);
    shadow.setAlphaF(static_cast<float>(0.15 * opacity));
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(shadow);
    canvas.drawEllipse(ground.screen, rs, 0.25 * rs);

    double dx = (position.x() - m_camera.eyePosition.x()) * m_camera.metersPerUnitX;
    double dy = (position.y() - m_camera.eyePosition.y()) * m_camera.metersPerUnitY;
    const double length = std::hypot(dx, dy);
    if (length > 0.001) {
        dx /= length;
        dy /= length;
    } else {
        dx = 1;
        dy = 0;
    }
    Perspective3DBallContext context;
    context.position = position;
    context.rotation = o.state.rotation();
    context.elevation = objectElevation(*o.object, o.state);
    context.opacity = opacity;
    context.viewDirX = dx;
    context.viewDirY = dy;
    context.metersPerUnitX = m_camera.metersPerUnitX;
    context.metersPerUnitY = m_camera.metersPerUnitY;
    context.project = [this, size](const Position& p, double elevation) {
        const ProjectedPoint point = m_camera.projectToScreenClamped(p, size, elevation);
        return ProjectedBallPoint { point.screen, point.depth };
    };
    if (m_activity && m_activity->renderBall3D(canvas, *o.object, context))
        return;

    canvas.save();
    canvas.translate(o.point.screen);
    canvas.rotate(o.state.rotation() * 180.0 / M_PI);
    if (opacity < 1)
        canvas.setOpacity(opacity);
    if (m_activity) {
        m_activity->renderBallOnField(canvas, *o.object, QPointF(0, 0), radius, 1.0);
    } else {
        canvas.setBrush(argbColor(o.object->color()));
        canvas.drawEllipse(QPointF(0, 0), radius, radius);
    }
    canvas.restore();
}

} // namespace velmora
