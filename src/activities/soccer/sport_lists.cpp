#include "activities/soccer/sport_lists.h"

#include "activities/core/activity_texts.h"
#include "activities/core/ball_objects.h"

#include "core/json.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmora {

std::vector<ActivityTool> sportTools(std::optional<ActivityTool> ball)
{
    std::vector<ActivityTool> tools { CommonTools::player() };
    if (ball)
        tools.push_back(std::move(*ball));
    for (ActivityTool tool :
        { CommonTools::cone(), CommonTools::triangleCone(), CommonTools::crossMark(),
            CommonTools::annotation(), CommonTools::areaHighlight(), CommonTools::polygon(),
            CommonTools::lining(), CommonTools::measure(), CommonTools::measureRadius() })
        tools.push_back(std::move(tool));
    return tools;
}

std::vector<StrategyObjectType> fieldSportObjectTypes()
{
    using T = StrategyObjectType;
    return { T::player, T::ball, T::cone, T::triangleCone, T::crossMark, T::drawing, T::annotation,
        T::marker, T::areaHighlight, T::polygonAnnotation, T::lining, T::measure };
}

std::vector<StrategyObjectType> courtSportObjectTypes()
{
    using T = StrategyObjectType;
    return { T::player, T::ball, T::cone, T::triangleCone, T::crossMark, T::marker,
        T::areaHighlight, T::polygonAnnotation, T::lining, T::measure };
}

std::vector<StrategyObjectType> stagedObjectTypes()
{
    std::vector<StrategyObjectType> types = fieldSportObjectTypes();
    std::erase(types, StrategyObjectType::ball);
    return types;
}

ObjectPropertyPtr textDropdown(
    QString key, QStringView labelKeyPath, QStringList options, QString defaultValue)
{
    return ObjectProperty::dropdown(
        std::move(key), activityText(labelKeyPath), std::move(options), std::move(defaultValue));
}

JsonMap customBallPropertyMap(const CustomBallSpec& ballSpec)
{
    // The shared map, then the entries these balls differ in; the keys keep their places.
    Json map = ballPropertyMap(BallSpec::round(ballSpec.ballType, 0.0, ballSpec.texture, ballSpec.mass,
                                   ballSpec.bounceFactor, ballSpec.rollingResistance))
                   .json();
    Json dimensions = Json::object();
    for (const auto& [name, metres] : ballSpec.dimensions)
        dimensions[name.toStdString()] = metres;
    map["ballShape"] = toJson(ballSpec.ballShape);
    map["ballDimensions"] = std::move(dimensions);
    map["airResistance"] = ballSpec.airResistance;
    return JsonMap(std::move(map));
}

void paintCentredGlyph(
    QPainter& canvas, const IconGlyph& glyph, double fontSize, const QColor& color)
{
    QFont font(QString::fromLatin1(materialIconFontFamily));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(fontSize))));
    const QString text = QString::fromUcs4(&glyph.codePoint, 1);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(text);
    const double height = metrics.height();
    canvas.save();
    canvas.setRenderHint(QPainter::TextAntialiasing);
    canvas.setFont(font);
    canvas.setPen(color);
    canvas.drawText(QRectF(-width / 2, -height / 2, width, height),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    canvas.restore();
}

} // namespace velmora
