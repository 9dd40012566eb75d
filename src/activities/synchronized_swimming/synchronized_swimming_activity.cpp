#include "activities/synchronized_swimming/synchronized_swimming_activity.h"

#include "activities/core/activity_texts.h"
#include "activities/kit/sport_lists.h"
#include "activities/synchronized_swimming/synchronized_swimming_field_constants.h"
#include "activities/synchronized_swimming/synchronized_swimming_field_renderer.h"
#include "activities/synchronized_swimming/synchronized_swimming_scene_3d.h"

#include "core/json.h"
#include "core/platform_errors.h"

namespace velmora {

JsonMap SynchronizedSwimmingFieldConstants::sportSpecificDimensions() const
{
    return JsonMap(Json {
        { "poolDeckMargin", 3.0 },
        { "laneCount", 8 },
        { "laneWidth", 2.5 },
        { "depth1mZone", 8.0 },
        { "depth2mZone", 16.0 },
        { "gridSpacing", 2.5 },
        { "poolSize", "olympic" },
        { "showPoolOutline", true },
        { "showLaneMarkers", true },
        { "showCenterLine", true },
        { "showDepthZones", true },
        { "showFormationGrid", true },
        { "showPoolDeck", true },
        { "waterColorLight", int64_t { 0xFF7FDBFF } },
        { "waterColorDeep", int64_t { 0xFF0074D9 } },
        { "poolDeckColor", int64_t { 0xFFE8DCC4 } },
        { "supportsHalfField", false },
    });
}

QString SynchronizedSwimmingActivity::id() const
{
    return QStringLiteral("synchronized_swimming");
}

QString SynchronizedSwimmingActivity::displayName() const
{
    return activityText(u"activities.syncSwimming.name");
}

QString SynchronizedSwimmingActivity::description() const
{
    return activityText(u"activities.syncSwimming.description");
}

IconGlyph SynchronizedSwimmingActivity::icon() const
{
    return MaterialIcons::pool();
}

int64_t SynchronizedSwimmingActivity::primaryColor() const
{
    return 0xFF00ACC1;
}

std::shared_ptr<const FieldConstantsBase> SynchronizedSwimmingActivity::fieldConstants() const
{
    return std::make_shared<SynchronizedSwimmingFieldConstants>();
}

std::unique_ptr<FieldRendererBase> SynchronizedSwimmingActivity::createFieldRenderer(
    const FieldConfiguration& configuration) const
{
    return std::make_unique<SynchronizedSwimmingFieldRenderer>(configuration);
}

FieldConfiguration SynchronizedSwimmingActivity::createDefaultFieldConfiguration() const
{
    return SynchronizedSwimmingFieldConstants().toFieldConfiguration();
}

Perspective3DScene SynchronizedSwimmingActivity::createPerspective3DScene(
    const FieldConfiguration& configuration) const
{
    return buildSwimmingScene3D(configuration, createDefaultFieldConfiguration());
}

StrategyObject SynchronizedSwimmingActivity::createBall(std::optional<int64_t> /*color*/) const
{
    throw StateError(QStringLiteral("Synchronized swimming does not support balls"));
}

std::vector<StrategyObjectType> SynchronizedSwimmingActivity::supportedObjectTypes() const
{
    return stagedObjectTypes();
}

std::vector<ObjectPropertyPtr> SynchronizedSwimmingActivity::getObjectProperties(
    StrategyObjectType type) const
{
    if (type != StrategyObjectType::player)
        return {};
    return {
        textDropdown(QStringLiteral("position"), u"activities.properties.position",
            { "Lead", "Flank", "Center", "Back Row", "Solo" }, QStringLiteral("Center")),
        textDropdown(QStringLiteral("depthLevel"), u"activities.properties.depthLevel",
            { "Surface", "Mid-Water", "Underwater", "Variable" }, QStringLiteral("Surface")),
        textDropdown(QStringLiteral("routineSection"), u"activities.properties.routineSection",
            { "Opening", "Formation 1", "Formation 2", "Transition", "Finale" },
            QStringLiteral("Opening")),
    };
}

std::vector<ActivityTool> SynchronizedSwimmingActivity::getAvailableTools() const
{
    return sportTools(std::nullopt);
}

double SynchronizedSwimmingActivity::defaultGlobalObjectScale() const
{
    return 0.7;
}

} // namespace velmora
