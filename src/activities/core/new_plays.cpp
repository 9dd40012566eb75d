/*
 * Builds new, empty plays and supplies the rugby field they can fall back on. createStrategy()
 * checks the name, settles on a field, derives metadata from that field and hands everything to
 * one Strategy. The choice of field ends in a constant built here, so an unknown activity id still
 * yields a play. The installed ActivityLookup is the shared state and must be in place before
 * createStrategy() or rugbyField() runs.
 */
#include "activities/core/new_plays.h"

#include "activities/core/activity.h"
#include "activities/core/activity_lookup.h"

#include "data/models/id_utils.h"

#include "core/errors/validation_exceptions.h"
#include "core/json.h"

namespace velmora {

namespace {

// The name of the toolkit the application is built with, in lower case.
constexpr const char* platformName = "qt";

// Only a stored boolean true counts: a missing key, the text "true" or the number 1 all mean a
// full field. The type test must precede get<bool>(), which throws on other JSON types.
bool isHalfField(const FieldConfiguration& configuration)
{
    const Json& map = configuration.sportSpecificProperties().json();
    if (!map.is_object())
        return false;
    auto it = map.find("halfFieldMode");
    return it != map.end() && it->is_boolean() && it->get<bool>();
}

} // namespace

Strategy createStrategy(const QString& name, const QString& activityId,
    const std::optional<FieldConfiguration>& fieldConfiguration)
{
    // size() counts UTF-16 units, so 51 emoji of two units each make 102 and are refused.
    if (name.size() < 1 || name.size() > 100)
        throw DataValidationException(
            QStringLiteral("Strategy name must be between 1 and 100 characters"),
            { .code = QStringLiteral("INVALID_STRATEGY_NAME_LENGTH") });
    QString id = IdUtils::generateStrategyId();
    // Fetched even when the caller passes a field, so a missing lookup throws in that case too.
    const ActivityLookup& lookup = ActivityLookup::instance();

    FieldConfiguration configuration;
    if (fieldConfiguration) {
        configuration = *fieldConfiguration;
    } else if (const std::shared_ptr<const Activity> activity = lookup.tryGet(activityId)) {
        configuration = activity->createDefaultFieldConfiguration();
    } else {
        configuration = rugbyField();
    }

    Json metadata = Json::object();
    metadata["creator"] = "Velmora Coach App";
    metadata["platform"] = platformName;
    // Reads the configuration, so it has to run before the move into the Strategy below. A full
    // field leaves the key out instead of storing false.
    if (isHalfField(configuration))
        metadata["halfFieldMode"] = true;

    return Strategy({ .id = std::move(id),
        .name = name,
        .fieldConfiguration = std::move(configuration),
        .objects = StrategyObjectMap(),
        .frames = std::vector<TimelineFrame> { TimelineFrame::createEmpty() },
        .createdAt = DateTime::now(),
        .metadata = JsonMap(std::move(metadata)),
        .version = 1,
        .activityId = activityId });
}

FieldConfiguration rugbyField()
{
    const ActivityLookup& lookup = ActivityLookup::instance();
    if (const std::shared_ptr<const Activity> rugby = lookup.tryGet(u"rugby"))
        return rugby->createDefaultFieldConfiguration();
    return rugbyFieldConstant();
}

// Does not touch the lookup, which lets it end the fallback chain.
FieldConfiguration rugbyFieldConstant()
{
    Json settings = Json::object();
    settings["inGoalDepth"] = 10.0;
    settings["twentyTwoMeterLine"] = 22.0;
    settings["tenMeterLine"] = 10.0;
    settings["fiveMeterLine"] = 5.0;
    settings["fifteenMeterLine"] = 15.0;
    settings["goalPostWidth"] = 5.6;
    settings["goalPostHeight"] = 3.4;
    settings["showTryLines"] = true;
    settings["show22Lines"] = true;
    settings["show10Lines"] = true;
    settings["showHalfwayLine"] = true;
    settings["show5mLines"] = true;
    settings["show15mLines"] = true;
    settings["showGoalPosts"] = true;
    settings["supportsHalfField"] = true;
    settings["halfFieldMode"] = false;
    return FieldConfiguration({ .fieldType = FieldType::rugby,
        .length = 100.0,
        .width = 70.0,
        .pixelsPerMeter = 20.0,
        .fieldColor = 0xFF2E7D32,
        .markingColor = 0xFFFFFFFF,
        .canvasBackgroundColor = 0xFF000000,
        .showGridLines = true,
        .gridSpacing = 5.0,
        .sportSpecificProperties = JsonMap(std::move(settings)) });
}

} // namespace velmora
