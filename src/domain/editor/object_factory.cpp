#include "domain/editor/object_factory.h"

#include "domain/editor/selection_shape.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"

#include "data/models/id_utils.h"

#include "core/errors/business_exceptions.h"
#include "core/errors/validation_exceptions.h"
#include "core/json.h"
#include "core/text.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

[[noreturn]] void invalid(const char* code, const QString& message, const char* field, Json context)
{
    throw ValidationException(message,
        { .code = QString::fromLatin1(code),
            .context = std::move(context),
            .field = QString::fromLatin1(field) });
}

Json point(double x, double y)
{
    Json p = Json::object();
    p["x"] = x;
    p["y"] = y;
    return p;
}

Json rectMap(const QRectF& r)
{
    Json m = Json::object();
    m["left"] = r.left();
    m["top"] = r.top();
    m["width"] = r.width();
    m["height"] = r.height();
    return m;
}

void addEditingFlags(Json& properties, bool resizable, bool resizableBeforeEditable)
{
    properties["isSelectable"] = true;
    properties["isMovable"] = true;
    if (resizable && resizableBeforeEditable)
        properties["isResizable"] = true;
    properties["isEditable"] = true;
}

void checkLabel(const QString& label)
{
    if (label.size() > ObjectFactoryComponent::maxLabelLength)
        invalid("LABEL_TEXT_TOO_LONG", QStringLiteral("Label text cannot exceed 100 characters"),
            "labelText",
            Json { { "text", toJson(label) }, { "length", static_cast<int64_t>(label.size()) } });
}

bool insideClosed(const QRectF& bounds, double x, double y)
{
    return bounds.left() <= x && x <= bounds.right() && bounds.top() <= y && y <= bounds.bottom();
}

StrategyObject build(const QString& prefix, const QString& name, StrategyObjectType type,
    int64_t color, Json properties)
{
    return StrategyObject({ .id = IdUtils::generateObjectId(prefix),
        .name = name,
        .type = type,
        .color = color,
        .properties = JsonMap(std::move(properties)),
        .createdAt = DateTime::now() });
}

bool isJerseyNumber(const QString& number)
{
    if (number.isEmpty() || number.size() > 3)
        return false;
    for (QChar c : number) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || u == '+' || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

double distance(const Position& a, const Position& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

std::vector<Position> optimizeArrowPath(const std::vector<Position>& path)
{
    if (path.size() <= 2)
        return path;
    std::vector<Position> out { path.front() };
    for (std::size_t i = 1; i + 1 < path.size(); ++i) {
        const double incoming
            = std::atan2(path[i].y() - path[i - 1].y(), path[i].x() - path[i - 1].x());
        const double outgoing
            = std::atan2(path[i + 1].y() - path[i].y(), path[i + 1].x() - path[i].x());
        // Not wrapped into (-pi, pi]: a heading across the +-pi line counts as a corner too.
        if (std::abs(outgoing - incoming) > 0.2)
            out.push_back(path[i]);
    }
    out.push_back(path.back());
    return out;
}

std::vector<Position> smoothAndReducePath(const std::vector<Position>& path)
{
    if (path.size() <= 3)
        return path;
    std::vector<Position> out { path.front() };
    for (std::size_t i = 1; i + 1 < path.size(); ++i)
        if (distance(path[i], out.back()) >= 0.005)
            out.push_back(path[i]);
    out.push_back(path.back());
    return out;
}

QString joined(const std::vector<QString>& values)
{
    QString out;
    for (const QString& v : values) {
        if (!out.isEmpty())
            out += QStringLiteral(", ");
        out += v;
    }
    return out;
}

} // namespace

StrategyObject ObjectFactoryComponent::createPlayer(
    const QString& jerseyNumber, int64_t teamColor, const QString& teamId)
{
    if (!isJerseyNumber(jerseyNumber))
        invalid("INVALID_JERSEY_NUMBER",
            QStringLiteral("Jersey number must be alphanumeric, +, or - (1-3 characters)"),
            "jerseyNumber", Json { { "jerseyNumber", toJson(jerseyNumber) } });
    const int64_t numberColor
        = ActivityIconColor::relativeLuminance(teamColor) > 0.5 ? 0xFF000000 : 0xFFFFFFFF;
    const QString name = QStringLiteral("Player ") + jerseyNumber;
    const StrategyObject base = StrategyObject::player(
        IdUtils::generateObjectId(u"player"), jerseyNumber, numberColor, name, teamColor);
    Json p = Json::object();
    p["jerseyNumber"] = toJson(jerseyNumber);
    p["numberColor"] = numberColor;
    p["playerName"] = toJson(name);
    p["teamId"] = toJson(teamId);
    p["playerType"] = "field_player";
    p["hasTacklingShield"] = false;
    addEditingFlags(p, false, false);
    return base.copyWith({ .properties = JsonMap(std::move(p)) });
}

StrategyObject ObjectFactoryComponent::createBall(
    const std::optional<QString>& activityId, int64_t color)
{
    if (activityId)
        if (const auto creator = BallCreatorRegistry::instance().get(*activityId))
            return creator->createBall(color);
    const StrategyObject base
        = StrategyObject::ball(color, IdUtils::generateObjectId(u"ball"), QStringLiteral("Ball"));
    Json p = Json::object();
    p["ballType"] = "rugby";
    p["ballShape"] = "oval";
    p["ballDimensions"] = Json { { "length", 0.28 }, { "width", 0.19 }, { "height", 0.19 } };
    p["ballTexture"] = "leather";
    addEditingFlags(p, false, false);
    p["mass"] = 0.435;
    p["bounceFactor"] = 0.6;
    p["rollingResistance"] = 0.02;
    p["airResistance"] = 0.01;
    p["isMagnetized"] = false;
    p["linkedPlayerId"] = nullptr;
    p["linkOffset"] = point(0.0, 0.0);
    p["linkStrength"] = 1.0;
    p["autoLinkRules"] = Json::array();
    return base.copyWith({ .properties = JsonMap(std::move(p)) });
}

StrategyObject ObjectFactoryComponent::createAnnotation(
    const QString& text, const QRectF& allowedBounds, const Position& position, int64_t color)
{
    const QString trimmed = trimText(text);
    if (trimmed.isEmpty())
        invalid("EMPTY_ANNOTATION_TEXT", QStringLiteral("Annotation text cannot be empty"),
            "annotationText", Json { { "text", toJson(text) } });
    if (text.size() > maxAnnotationLength)
        invalid("ANNOTATION_TEXT_TOO_LONG",
            QStringLiteral("Annotation text cannot exceed 500 characters"), "annotationText",
            Json { { "text", toJson(text) }, { "length", static_cast<int64_t>(text.size()) } });
    if (!insideClosed(allowedBounds, position.x(), position.y()))
        invalid("INVALID_ANNOTATION_POSITION", QStringLiteral("Invalid annotation position"),
            "position", Json { { "position", point(position.x(), position.y()) } });
    Json p = Json::object();
    p["annotationText"] = toJson(trimmed);
    p["textColor"] = color;
    p["fontSize"] = 16.0;
    p["fontFamily"] = "system";
    p["fontWeight"] = "normal";
    p["textAlign"] = "center";
    p["position"] = point(position.x(), position.y());
    addEditingFlags(p, false, false);
    return build(QStringLiteral("annotation"), QStringLiteral("Annotation"),
        StrategyObjectType::annotation, color, std::move(p));
}

StrategyObject ObjectFactoryComponent::createLining(int64_t color, const QString& labelText)
{
    checkLabel(labelText);
    const QString label = trimText(labelText);
    Json p = Json::object();
    p["orientation"] = "horizontal";
    p["lineStyle"] = "solid";
    p["lineWidth"] = 2.0;
    p["labelText"] = toJson(label);
    addEditingFlags(p, false, false);
    p["isResizable"] = false;
    return build(QStringLiteral("lining"), label.isEmpty() ? QStringLiteral("Line") : label,
        StrategyObjectType::lining, color, std::move(p));
}

StrategyObject ObjectFactoryComponent::createPolygon(int64_t fillColor, const QString& labelText,
    int64_t strokeColor, const std::vector<Position>& vertices)
{
    if (vertices.size() < 3)
        invalid("INSUFFICIENT_VERTICES", QStringLiteral("Polygon must have at least 3 vertices"),
            "vertices", Json { { "count", static_cast<int64_t>(vertices.size()) } });
    checkLabel(labelText);
    const QString label = trimText(labelText);
    Json list = Json::array();
    double sumX = 0, sumY = 0;
    for (const Position& v : vertices) {
        list.push_back(point(v.x(), v.y()));
        sumX += v.x();
        sumY += v.y();
    }
    const double n = static_cast<double>(vertices.size());
    Json p = Json::object();
    p["vertices"] = std::move(list);
    p["fillColor"] = fillColor;
    p["strokeColor"] = strokeColor;
    p["strokeWidth"] = 2.0;
    p["fillPattern"] = "diagonal";
    p["labelText"] = toJson(label);
    p["position"] = point(sumX / n, sumY / n);
    addEditingFlags(p, true, true);
    return build(QStringLiteral("polygon"), label.isEmpty() ? QStringLiteral("Polygon") : label,
        StrategyObjectType::polygonAnnotation, strokeColor, std::move(p));
}

StrategyObject ObjectFactoryComponent::createAreaHighlight(const QRectF& rect, int64_t fillColor,
    const QString& labelText, int64_t strokeColor, const QRectF& allowedBounds)
{
    const bool inside = rect.left() >= allowedBounds.left() && rect.top() >= allowedBounds.top()
        && rect.right() <= allowedBounds.right() && rect.bottom() <= allowedBounds.bottom();
    if (!inside)
        invalid("INVALID_AREA_BOUNDS",
            QStringLiteral("Area highlight bounds must be within field coordinates"), "bounds",
            Json { { "bounds", rectMap(rect) } });
    checkLabel(labelText);
    const QString label = trimText(labelText);
    Json p = Json::object();
    p["bounds"] = rectMap(rect);
    p["fillColor"] = fillColor;
    p["strokeColor"] = strokeColor;
    p["strokeWidth"] = 2.0;
    p["fillPattern"] = "diagonal";
    p["labelText"] = toJson(label);
    p["position"] = point(rect.left() + rect.width() / 2, rect.top() + rect.height() / 2);
    addEditingFlags(p, true, true);
    return build(QStringLiteral("area"), label.isEmpty() ? QStringLiteral("Area") : label,
        StrategyObjectType::areaHighlight, strokeColor, std::move(p));
}

StrategyObject ObjectFactoryComponent::createMeasure(
    int64_t color, const QString& measureMode, double endDx, double endDy)
{
    if (measureMode != u"segment" && measureMode != u"radius")
        invalid("INVALID_MEASURE_MODE",
            QStringLiteral("Invalid measure mode. Must be one of: segment, radius"), "measureMode",
            Json { { "measureMode", toJson(measureMode) } });
    if (!std::isfinite(endDx) || !std::isfinite(endDy)) {
        Json context = Json::object();
        context["endDx"] = endDx;
        context["endDy"] = endDy;
        invalid("INVALID_MEASURE_ENDPOINT",
            QStringLiteral("Measure endpoint offset must be finite"), "endDx/endDy",
            std::move(context));
    }
    Json p = Json::object();
    p["measureMode"] = toJson(measureMode);
    p["endDx"] = endDx;
    p["endDy"] = endDy;
    p["lineStyle"] = "solid";
    p["lineWidth"] = 2.0;
    p["labelText"] = "";
    addEditingFlags(p, false, false);
    p["isResizable"] = false;
    return build(QStringLiteral("measure"),
        measureMode == u"radius" ? QStringLiteral("Radius") : QStringLiteral("Distance"),
        StrategyObjectType::measure, color, std::move(p));
}

const std::vector<QString>& ObjectFactoryComponent::drawingTypes()
{
    static const std::vector<QString> types { QStringLiteral("freehand"), QStringLiteral("line"),
        QStringLiteral("arrow"), QStringLiteral("circle"), QStringLiteral("rectangle"),
        QStringLiteral("polygon") };
    return types;
}

std::vector<Position> ObjectFactoryComponent::optimizeDrawingPath(
    const std::vector<Position>& path, const QString& drawingType)
{
    if (path.size() <= 2)
        return path;
    if (drawingType == u"line")
        return { path.front(), path.back() };
    if (drawingType == u"arrow")
        return optimizeArrowPath(path);
    return smoothAndReducePath(path);
}

QRectF ObjectFactoryComponent::calculateDrawingBounds(const std::vector<Position>& path)
{
    std::vector<QPointF> points;
    points.reserve(path.size());
    for (const Position& p : path)
        points.emplace_back(p.x(), p.y());
    return SelectionGeometry::boundingBox(points).value_or(QRectF());
}

StrategyObject ObjectFactoryComponent::createDrawing(const QRectF& allowedBounds,
    const QString& name, const std::vector<Position>& path, const QString& drawingType,
    int64_t color, double strokeWidth, const std::optional<QString>& pathKind)
{
    const auto pathLength = static_cast<int64_t>(path.size());
    if (path.empty())
        invalid("EMPTY_DRAWING_PATH", QStringLiteral("Drawing path cannot be empty"), "drawingPath",
            Json { { "pathLength", pathLength } });
    if (path.size() > maxDrawingPoints)
        throw BusinessRuleException(
            QStringLiteral("Drawing path has too many points. Maximum allowed: 1000"),
            { .code = QStringLiteral("TOO_MANY_DRAWING_POINTS"),
                .context = Json { { "pathLength", pathLength }, { "maxPoints", 1000 } } });
    // Written as a negated range so that a NaN width fails too.
    if (!(strokeWidth >= 1.0 && strokeWidth <= 10.0)) {
        Json context = Json::object();
        context["strokeWidth"] = strokeWidth;
        context["min"] = 1.0;
        context["max"] = 10.0;
        invalid("INVALID_STROKE_WIDTH", QStringLiteral("Stroke width must be between 1.0 and 10.0"),
            "strokeWidth", std::move(context));
    }
    const auto& types = drawingTypes();
    if (std::find(types.begin(), types.end(), drawingType) == types.end()) {
        Json valid = Json::array();
        for (const QString& t : types)
            valid.push_back(toJson(t));
        invalid("INVALID_DRAWING_TYPE",
            QStringLiteral("Invalid drawing type. Must be one of: ") + joined(types), "drawingType",
            Json { { "drawingType", toJson(drawingType) }, { "validTypes", std::move(valid) } });
    }
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (!insideClosed(allowedBounds, path[i].x(), path[i].y()))
            invalid("INVALID_DRAWING_POSITION",
                QStringLiteral("Invalid position in drawing path at index %1").arg(i),
                "drawingPath",
                Json { { "index", static_cast<int64_t>(i) },
                    { "position", point(path[i].x(), path[i].y()) } });
    }
    if (name.size() > maxLabelLength)
        invalid("INVALID_DRAWING_NAME_LENGTH",
            QStringLiteral("Drawing name cannot exceed 100 characters"), "drawingName",
            Json {
                { "drawingName", toJson(name) }, { "length", static_cast<int64_t>(name.size()) } });

    const bool keepKnots = drawingType == u"arrow" && pathKind == QStringLiteral("catmullRom");
    const std::vector<Position> kept = keepKnots ? path : optimizeDrawingPath(path, drawingType);
    const QRectF bounds = calculateDrawingBounds(kept);
    std::vector<QPointF> points;
    points.reserve(kept.size());
    Json list = Json::array();
    for (const Position& p : kept) {
        points.emplace_back(p.x(), p.y());
        list.push_back(point(p.x(), p.y()));
    }
    const StrategyObject base = StrategyObject::drawing(
        color, IdUtils::generateObjectId(u"drawing"), name, points, strokeWidth);

    Json p = Json::object();
    p["points"] = std::move(list);
    p["strokeWidth"] = strokeWidth;
    p["drawingType"] = toJson(drawingType);
    p["strokeColor"] = color;
    p["strokeOpacity"] = 1.0;
    p["strokeStyle"] = "solid";
    p["strokeEffects"] = Json::array();
    p["pathBounds"] = rectMap(bounds);
    p["pathSmoothing"] = drawingType == u"freehand" ? "high"
        : drawingType == u"line"                    ? "none"
                                                    : "medium";
    p["pathOptimization"] = "standard";
    if (pathKind)
        p["pathKind"] = toJson(*pathKind);
    p["toolSettings"] = Json::object();
    p["tacticalType"] = drawingType == u"arrow" ? "movement"
        : drawingType == u"line"                ? "defensive_line"
        : drawingType == u"circle"              ? "area_marker"
                                                : "annotation";
    p["directionIndicators"] = drawingType == u"arrow";
    p["isSelectable"] = true;
    p["isMovable"] = true;
    p["isEditable"] = true;
    p["renderingQuality"] = "high";
    p["levelOfDetail"] = "full";
    p["exportSettings"] = Json { { "includeInExport", true }, { "exportQuality", "high" } };
    return base.copyWith({ .properties = JsonMap(std::move(p)) });
}

} // namespace velmora
