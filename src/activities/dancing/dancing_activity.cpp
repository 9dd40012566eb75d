/*
 * Describes dancing as an activity: its texts, floor constants, renderer, first-person scene,
 * object types, player properties and tools. Floor measures begin in DancingFieldConstants, and
 * the configuration made from it serves both as the default field and as the reference size for
 * the scene builder. The factory methods build a new object on each call and keep nothing. There
 * is no ball, so asking for one throws.
 */
#include "activities/dancing/dancing_activity.h"

#include "activities/core/activity_texts.h"
#include "activities/dancing/dancing_field_constants.h"
#include "activities/dancing/dancing_field_renderer.h"
#include "activities/dancing/dancing_scene_3d.h"
#include "activities/kit/sport_lists.h"

#include "core/json.h"
#include "core/platform_errors.h"

namespace velmora {

JsonMap DancingFieldConstants::sportSpecificDimensions() const
{
    // Apart from supportsHalfField, DancingFieldRenderer looks up these entries by the same names
    // and repeats the values as its fallbacks, so a renamed key or a new default has to be changed
    // in both places.
    return JsonMap(Json {
        { "gridSpacing", 2.0 },
        { "frontZoneDepth", 5.0 },
        { "midZoneDepth", 10.0 },
        { "wingOffset", 8.0 },
        { "centerCircleRadius", 0.5 },
        { "showGrid", true },
        { "showCenterMarks", true },
        { "showStageZones", true },
        { "showWingMarkers", true },
        { "supportsHalfField", false },
    });
}

QString DancingActivity::id() const
{
    return QStringLiteral("dancing");
}

QString DancingActivity::displayName() const
{
    return activityText(u"activities.dancing.name");
}

QString DancingActivity::description() const
{
    return activityText(u"activities.dancing.description");
}

IconGlyph DancingActivity::icon() const
{
    return MaterialIcons::musicNote();
}

int64_t DancingActivity::primaryColor() const
{
    return 0xFF673AB7;
}

std::shared_ptr<const FieldConstantsBase> DancingActivity::fieldConstants() const
{
    return std::make_shared<DancingFieldConstants>();
}

std::unique_ptr<FieldRendererBase> DancingActivity::createFieldRenderer(
    const FieldConfiguration& configuration) const
{
    return std::make_unique<DancingFieldRenderer>(configuration);
}

FieldConfiguration DancingActivity::createDefaultFieldConfiguration() const
{
    return DancingFieldConstants().toFieldConfiguration();
}

Perspective3DScene DancingActivity::createPerspective3DScene(
    const FieldConfiguration& configuration) const
{
    // The second argument is the standard floor, which gives the builder a reference size when the
    // configured floor differs from it.
    return buildDancingScene3D(configuration, createDefaultFieldConfiguration());
}

StrategyObject DancingActivity::createBall(std::optional<int64_t> /*color*/) const
{
    // Thrown whatever the colour, so callers must be ready for a StateError here.
    throw StateError(QStringLiteral("Dancing does not support balls"));
}

std::vector<StrategyObjectType> DancingActivity::supportedObjectTypes() const
{
    return stagedObjectTypes();
}

std::vector<ObjectPropertyPtr> DancingActivity::getObjectProperties(StrategyObjectType type) const
{
    // Only players carry dance properties; other types get an empty list. Each default below is
    // one of its dropdown's own options.
    if (type != StrategyObjectType::player)
        return {};
    return {
        textDropdown(QStringLiteral("role"), u"activities.properties.dancerRole",
            { "Lead", "Backup", "Ensemble", "Solo" }, QStringLiteral("Ensemble")),
        textDropdown(QStringLiteral("formationPosition"),
            u"activities.properties.formationPosition",
            { "Front Row", "Second Row", "Back Row", "Center", "Left Flank", "Right Flank" },
            QStringLiteral("Center")),
        textDropdown(QStringLiteral("danceStyle"), u"activities.properties.danceStyle",
            { "Ballet", "Modern", "Jazz", "Hip-Hop", "Contemporary", "Ballroom" },
            QStringLiteral("Contemporary")),
    };
}

std::vector<ActivityTool> DancingActivity::getAvailableTools() const
{
    return sportTools(std::nullopt);
}

double DancingActivity::defaultGlobalObjectScale() const
{
    return 0.4;
}

} // namespace velmora
