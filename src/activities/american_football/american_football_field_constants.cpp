/*
 * Builds the map of default markings, with distances in metres beside switches for what is drawn;
 * the field renderer falls back on the same numbers when a property is absent.
 */
#include "activities/american_football/american_football_field_constants.h"

#include "core/json.h"

namespace velmora {

JsonMap AmericanFootballFieldConstants::sportSpecificDimensions() const
{
    Json map = Json::object();
    map["endZoneDepth"] = 9.144;
    map["yardLineSpacing"] = 4.572;
    // Measured from each sideline to the middle of the mark: 48.768 - 2 * 21.564 leaves 5.64 m
    // between the two rows.
    map["hashMarkInset"] = 21.564;
    map["hashMarkLength"] = 0.61;
    map["borderWidth"] = 1.829;
    map["numeralInset"] = 10.9728;
    map["numeralHeight"] = 1.8288;
    map["twoPointLineDistance"] = 1.8288;
    map["twoPointLineLength"] = 0.9144;
    map["goalPostWidth"] = 5.639;
    map["crossbarHeight"] = 3.048;
    map["uprightHeight"] = 10.668;
    map["ruleset"] = "nfl";
    map["showEndZones"] = true;
    map["showYardLines"] = true;
    map["showHashMarks"] = true;
    map["showYardNumbers"] = true;
    map["showTwoPointLine"] = true;
    map["showBorder"] = true;
    map["showGoalPosts"] = true;
    map["supportsHalfField"] = true;
    map["halfFieldMode"] = false;
    return JsonMap(std::move(map));
}

} // namespace velmora
