/*
 * Builds tool and object-type lists by narrowing shared ones, and adds a dropdown helper and a
 * ball property map. Both type lists start from a fresh result of teamSportObjectTypes() and erase
 * entries, so a type added there turns up in both unless it is erased here too.
 */
#include "activities/kit/sport_lists.h"

#include "activities/core/activity_texts.h"
#include "activities/core/ball_objects.h"

#include "core/json.h"

#include <algorithm>

namespace velmora {

std::vector<ActivityTool> sportTools(std::optional<ActivityTool> ball)
{
    return markerSportTools(CommonTools::player(), std::move(ball));
}

std::vector<StrategyObjectType> courtSportObjectTypes()
{
    std::vector<StrategyObjectType> types = teamSportObjectTypes();
    // Erasing keeps the order of the remaining types and does nothing when the value is absent.
    std::erase(types, StrategyObjectType::drawing);
    std::erase(types, StrategyObjectType::annotation);
    return types;
}

std::vector<StrategyObjectType> stagedObjectTypes()
{
    std::vector<StrategyObjectType> types = teamSportObjectTypes();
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
    Json map
        = ballPropertyMap(BallSpec::round(ballSpec.ballType, 0.0, ballSpec.texture, ballSpec.mass,
                              ballSpec.bounceFactor, ballSpec.rollingResistance))
              .json();
    // This object replaces the whole dimensions entry, so the 0.0 passed above leaves no trace
    // under that key. A name given twice keeps its last value.
    Json dimensions = Json::object();
    for (const auto& [name, metres] : ballSpec.dimensions)
        dimensions[name.toStdString()] = metres;
    map["ballShape"] = toJson(ballSpec.ballShape);
    map["ballDimensions"] = std::move(dimensions);
    map["airResistance"] = ballSpec.airResistance;
    return JsonMap(std::move(map));
}

} // namespace velmora
