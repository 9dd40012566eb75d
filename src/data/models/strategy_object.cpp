#include "data/models/strategy_object.h"

#include "data/models/internal/change.h"
#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"
#include "data/models/internal/validation.h"

namespace velmora {

using namespace models_internal;

namespace {

bool isJerseyCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
        || u == u'+' || u == u'-';
}

bool isValidJerseyNumber(const QString& number)
{
    if (number.isEmpty() || number.size() > 3)
        return false;
    for (QChar c : number)
        if (!isJerseyCharacter(c))
            return false;
    return true;
}

} // namespace

StrategyObject StrategyObject::ball(int64_t color, QString id, QString name)
{
    return StrategyObject({ .id = std::move(id),
        .name = std::move(name),
        .type = StrategyObjectType::ball,
        .color = color,
        .properties = JsonMap(Json { { "ballType", "rugby" } }),
        .createdAt = DateTime::now() });
}

StrategyObject StrategyObject::drawing(
    int64_t color, QString id, QString name, const std::vector<QPointF>& points, double strokeWidth)
{
    if (points.size() > maxDrawingPoints)
        throwInvalidData(QStringLiteral("Drawing cannot have more than 1000 points"),
            QStringLiteral("TOO_MANY_DRAWING_POINTS"));
    Json pointList = Json::array();
    for (const QPointF& point : points)
        pointList.push_back(ObjectWriter(2).add("x", point.x()).add("y", point.y()).take());
    Json properties = ObjectWriter(3)
                          .add("points", std::move(pointList))
                          .add("strokeWidth", strokeWidth)
                          .add("drawingType", "freehand")
                          .take();
    return StrategyObject({ .id = std::move(id),
        .name = std::move(name),
        .type = StrategyObjectType::drawing,
        .color = color,
        .properties = JsonMap(std::move(properties)),
        .createdAt = DateTime::now() });
}

StrategyObject StrategyObject::player(
    QString id, QString jerseyNumber, int64_t numberColor, QString playerName, int64_t color)
{
    if (!isValidJerseyNumber(jerseyNumber))
        throwInvalidData(
            QStringLiteral("Jersey number must be alphanumeric, +, or - (1-3 characters)"),
            QStringLiteral("INVALID_JERSEY_NUMBER"));
    Json properties = ObjectWriter(3)
                          .add("jerseyNumber", jsonText(jerseyNumber))
                          .add("numberColor", jsonArgb(numberColor))
                          .add("playerName", jsonText(playerName))
                          .take();
    return StrategyObject({ .id = std::move(id),
        .name = std::move(playerName),
        .type = StrategyObjectType::player,
        .color = color,
        .properties = JsonMap(std::move(properties)),
        .createdAt = DateTime::now() });
}

StrategyObject StrategyObject::copyWith(const Changes& c) const
{
    Fields f = m;
    change(f.id, c.id);
    change(f.name, c.name);
    change(f.type, c.type);
    change(f.color, c.color);
    change(f.properties, c.properties);
    change(f.createdAt, c.createdAt);
    change(f.modifiedAt, c.modifiedAt);
    change(f.isGloballyVisible, c.isGloballyVisible);
    return StrategyObject(std::move(f));
}

Json StrategyObject::toJson() const
{
    return ObjectWriter(8)
        .add("id", jsonText(m.id))
        .add("name", jsonText(m.name))
        .add("type", jsonText(enumName(m.type)))
        .add("color", jsonArgb(m.color))
        .add("properties", m.properties.json())
        .add("createdAt", jsonDateTime(m.createdAt))
        .add("modifiedAt", jsonOptionalDateTime(m.modifiedAt))
        .add("isGloballyVisible", m.isGloballyVisible)
        .take();
}

StrategyObject StrategyObject::fromJson(const Json& json)
{
    expectRecordObject(json, "StrategyObject");
    Fields f;
    f.id = requiredString(json, "id");
    f.name = requiredString(json, "name");
    f.type = enumFromName<StrategyObjectType>(requiredString(json, "type"))
                 .value_or(StrategyObjectType::annotation);
    f.color = readArgb(required(json, "color"), "color");
    f.properties = mapOr(json, "properties");
    f.createdAt = requiredDateTime(json, "createdAt");
    f.modifiedAt = optionalDateTime(json, "modifiedAt");
    f.isGloballyVisible = boolOr(json, "isGloballyVisible", true);
    return StrategyObject(std::move(f));
}

std::size_t StrategyObject::hash() const
{
    return hashRecord("StrategyObject", m.id, m.name, m.type, m.color, m.properties, m.createdAt,
        m.modifiedAt, m.isGloballyVisible);
}

QString StrategyObject::toString() const
{
    return TextForm("StrategyObject")
        .field("id", m.id)
        .field("name", m.name)
        .field("type", m.type)
        .field("color", argbText(m.color))
        .field("properties", m.properties)
        .field("createdAt", m.createdAt)
        .field("modifiedAt", m.modifiedAt)
        .field("isGloballyVisible", m.isGloballyVisible)
        .text();
}

Json StrategyObjectMapConverter::toJson(const StrategyObjectMap& objects)
{
    return writeRecordMap(objects);
}

StrategyObjectMap StrategyObjectMapConverter::fromJson(const Json& json)
{
    return readRecordMap<StrategyObject>(json, "objects");
}

} // namespace velmora
