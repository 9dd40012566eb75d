/*
 * Presents theater to the program as a stage: texts and colours, a default field with gold
 * markings, the 2D renderer and 3D scene for a given configuration, and the properties of a
 * performer. It has no ball, so the tool list is built without one and createBall throws. The
 * default configuration comes from TheaterFieldConstants and also supplies the fallback size of
 * the 3D scene.
 */
#include "activities/theater/theater_activity.h"

#include "activities/core/activity_texts.h"
#include "activities/kit/sport_lists.h"
#include "activities/theater/theater_field_constants.h"
#include "activities/theater/theater_field_renderer.h"
#include "activities/theater/theater_scene_3d.h"

#include "core/json.h"
#include "core/platform_errors.h"

namespace velmora {

// The renderer reads these names, apart from supportsHalfField, with the same values as fallbacks,
// so keep the two in step. The curtain offset and both depths are measured from the y = 0 edge of
// the 10 m deep stage. wingOffset is measured from the middle of its length, putting the wing
// marks at 1.5 and 13.5 m on a 15 m stage.
JsonMap TheaterFieldConstants::sportSpecificDimensions() const
{
    return JsonMap(Json {
        { "downstageDepth", 3.0 },
        { "centerStageDepth", 6.5 },
        { "wingOffset", 6.0 },
        { "centerCircleRadius", 0.4 },
        { "curtainLineOffset", 1.0 },
        { "showCurtainLine", true },
        { "showCenterMark", true },
        { "showStageZones", true },
        { "showWingMarkers", true },
        { "showEntranceMarkers", true },
        { "supportsHalfField", false },
    });
}

// Takes the base configuration and replaces its marking colour with this class's gold. The base
// call must stay qualified: without the class name it would call this override again and never
// end.
FieldConfiguration TheaterFieldConstants::toFieldConfiguration() const
{
    FieldConfiguration::Changes gold;
    gold.markingColor = defaultMarkingColor();
    return FieldConstantsBase::toFieldConfiguration().copyWith(gold);
}

QString TheaterActivity::id() const
{
    return QStringLiteral("theater");
}

QString TheaterActivity::displayName() const
{
    return activityText(u"activities.theater.name");
}

QString TheaterActivity::description() const
{
    return activityText(u"activities.theater.description");
}

IconGlyph TheaterActivity::icon() const
{
    return MaterialIcons::theaterComedy();
}

int64_t TheaterActivity::primaryColor() const
{
    return 0xFFD32F2F;
}

std::shared_ptr<const FieldConstantsBase> TheaterActivity::fieldConstants() const
{
    return std::make_shared<TheaterFieldConstants>();
}

std::unique_ptr<FieldRendererBase> TheaterActivity::createFieldRenderer(
    const FieldConfiguration& configuration) const
{
    // The renderer needs no constants object, since it takes its sizes from the configuration and
    // its own fallbacks.
    return std::make_unique<TheaterFieldRenderer>(configuration);
}

FieldConfiguration TheaterActivity::createDefaultFieldConfiguration() const
{
    return TheaterFieldConstants().toFieldConfiguration();
}

Perspective3DScene TheaterActivity::createPerspective3DScene(
    const FieldConfiguration& configuration) const
{
    return buildTheaterScene3D(configuration, createDefaultFieldConfiguration());
}

// Throws on every call, whatever the colour, so callers that handle several activities must not
// ask this one for a ball.
StrategyObject TheaterActivity::createBall(std::optional<int64_t> /*color*/) const
{
    throw StateError(QStringLiteral("Theater does not support balls"));
}

std::vector<StrategyObjectType> TheaterActivity::supportedObjectTypes() const
{
    return stagedObjectTypes();
}

std::vector<ObjectPropertyPtr> TheaterActivity::getObjectProperties(StrategyObjectType type) const
{
    // Only players carry theater properties; other types get an empty list.
    if (type != StrategyObjectType::player)
        return {};
    // Each default must match one of its options exactly, and the options are English literals
    // rather than text keys.
    return {
        textDropdown(QStringLiteral("character"), u"activities.properties.character",
            { "Lead", "Supporting", "Ensemble", "Extra", "Understudy" }, QStringLiteral("Lead")),
        // This label is the same in every language.
        ObjectProperty::dropdown(QStringLiteral("actScene"), QStringLiteral("Act/Scene"),
            { "Act 1", "Act 2", "Act 3", "Finale", "Prologue" }, QStringLiteral("Act 1")),
        textDropdown(QStringLiteral("entrance"), u"activities.properties.entrance",
            { "Stage Left", "Stage Right", "Upstage", "Downstage", "Center" },
            QStringLiteral("Center")),
    };
}

std::vector<ActivityTool> TheaterActivity::getAvailableTools() const
{
    // An empty optional stands where the other activities pass their ball tool.
    return sportTools(std::nullopt);
}

double TheaterActivity::defaultGlobalObjectScale() const
{
    return 0.5;
}

} // namespace velmora
