/*
 * Supplies the behaviour that racket sports on an indoor court have in common. The 3D scene is
 * built in two steps: the field outline first, then addCourtStructures, where the subclass adds to
 * that same scene. makeBall likewise relies on the subclass, whose id() goes into both the object
 * id and the text key.
 */
#include "activities/soccer/racket_court_activity.h"

#include "activities/core/activity_texts.h"
#include "activities/soccer/sport_lists.h"

#include "data/models/id_utils.h"

namespace velmora {

IconGlyph RacketCourtActivity::icon() const
{
    return MaterialIcons::sportsTennis();
}

std::vector<StrategyObjectType> RacketCourtActivity::supportedObjectTypes() const
{
    return courtSportObjectTypes();
}

Perspective3DScene RacketCourtActivity::createPerspective3DScene(
    const FieldConfiguration& configuration) const
{
    Perspective3DScene scene = Perspective3DScene::withFieldOutline(
        configuration, std::nullopt, 5.0, QStringLiteral("indoor"));
    addCourtStructures(scene, configuration);
    return scene;
}

double RacketCourtActivity::ballCarryElevation() const
{
    return 1.0;
}

StrategyObject RacketCourtActivity::makeBall(
    std::optional<int64_t> color, int64_t fallback, const CustomBallSpec& description) const
{
    const QString sport = id();
    const StrategyObject ball = StrategyObject::ball(color.value_or(fallback),
        IdUtils::generateObjectId(QString(sport + QStringLiteral("_ball"))),
        activityText(QString(QStringLiteral("activities.") + sport + QStringLiteral(".ball"))));
    // The description is set as properties on a copy, and that copy is returned; `ball` itself
    // stays unchanged.
    StrategyObject::Changes changes;
    changes.properties = customBallPropertyMap(description);
    return ball.copyWith(changes);
}

} // namespace velmora
