/*
 * Presents tennis to the program: texts and colours, the default doubles court, the 2D renderer
 * and 3D scene for a given configuration, the ball and the player properties. The methods read no
 * member and depend on no earlier call. TennisFieldConstants is the source of the default
 * configuration, which also gives the 3D builder its fallback size. Unlike the rest,
 * renderBallOnField paints directly, putting a contrasting disc behind the ball glyph.
 */
#include "activities/tennis/tennis_activity.h"

#include "activities/core/activity_texts.h"
#include "activities/kit/sport_lists.h"
#include "activities/tennis/tennis_field_constants.h"
#include "activities/tennis/tennis_field_renderer.h"
#include "activities/tennis/tennis_scene_3d.h"

#include "data/models/id_utils.h"

#include "core/json.h"

#include <QPainter>

#include <cmath>

namespace velmora {

// The lengths depend on one another, so change them as a set. 8.23 plus two alleys of 1.37 makes
// the 10.97 m width, two service boxes of 4.115 make 8.23, and 6.4 plus 5.485 makes 11.885, half
// of the 23.77 m length. The renderer reads the show flags and courtType by these names but keeps
// its own pixel coordinates.
JsonMap TennisFieldConstants::sportSpecificDimensions() const
{
    return JsonMap(Json {
        { "singlesWidth", 8.23 },
        { "doublesAlleyWidth", 1.37 },
        { "serviceLineDistance", 6.4 },
        { "serviceBoxWidth", 4.115 },
        { "baselineToServiceLine", 5.485 },
        { "netHeight", 1.07 },
        { "netCenterHeight", 0.914 },
        { "centerMarkLength", 0.1 },
        { "lineWidth", 0.05 },
        { "showBaselines", true },
        { "showServiceLines", true },
        { "showCenterServiceLine", true },
        { "showCenterMark", true },
        { "showSinglesSidelines", true },
        { "showDoublesSidelines", true },
        { "showNet", true },
        { "courtType", "doubles" },
    });
}

QString TennisActivity::id() const
{
    return QStringLiteral("tennis");
}

QString TennisActivity::displayName() const
{
    return activityText(u"activities.tennis.name");
}

QString TennisActivity::description() const
{
    return activityText(u"activities.tennis.description");
}

IconGlyph TennisActivity::icon() const
{
    return MaterialIcons::sportsTennis();
}

int64_t TennisActivity::primaryColor() const
{
    return 0xFFCCFF00;
}

std::shared_ptr<const FieldConstantsBase> TennisActivity::fieldConstants() const
{
    return std::make_shared<TennisFieldConstants>();
}

std::unique_ptr<FieldRendererBase> TennisActivity::createFieldRenderer(
    const FieldConfiguration& configuration) const
{
    return std::make_unique<TennisFieldRenderer>(configuration, TennisFieldConstants());
}

FieldConfiguration TennisActivity::createDefaultFieldConfiguration() const
{
    return TennisFieldConstants().toFieldConfiguration();
}

Perspective3DScene TennisActivity::createPerspective3DScene(
    const FieldConfiguration& configuration) const
{
    return buildTennisScene3D(configuration, createDefaultFieldConfiguration());
}

// An absent colour becomes the same yellow-green as primaryColor; any given value, 0 included, is
// used unchanged.
StrategyObject TennisActivity::createBall(std::optional<int64_t> color) const
{
    // The tennis ball keeps the properties the plain ball factory gives it.
    return StrategyObject::ball(color.value_or(0xFFCCFF00),
        IdUtils::generateObjectId(u"tennis_ball"), activityText(u"activities.tennis.ball"));
}

std::vector<StrategyObjectType> TennisActivity::supportedObjectTypes() const
{
    return courtSportObjectTypes();
}

std::vector<ObjectPropertyPtr> TennisActivity::getObjectProperties(StrategyObjectType type) const
{
    if (type != StrategyObjectType::player)
        return {};
    // The options are stored as English literals, while the labels are looked up by text key. Each
    // default has to stay identical to one of its options.
    return {
        textDropdown(QStringLiteral("position"), u"activities.properties.position",
            { "Baseline", "Net", "Service Line", "Doubles Alley" }, QStringLiteral("Baseline")),
        textDropdown(QStringLiteral("handedness"), u"activities.properties.handedness",
            { "Right-handed", "Left-handed" }, QStringLiteral("Right-handed")),
        textDropdown(QStringLiteral("playingStyle"), u"activities.properties.playingStyle",
            { "Aggressive", "Defensive", "All-court", "Serve-and-volley" },
            QStringLiteral("All-court")),
    };
}

std::vector<ActivityTool> TennisActivity::getAvailableTools() const
{
    return sportTools(ballTool(MaterialIcons::sportsTennis(), u"activities.tennis.ball"));
}

double TennisActivity::defaultGlobalObjectScale() const
{
    return 0.6;
}

// Moves the origin to the ball's centre, then paints the disc and the glyph around it. The guard
// is taken before the first change to the painter, so that the translation, pen and brush do not
// leak into whatever is drawn next.
void TennisActivity::renderBallOnField(
    QPainter& canvas, const StrategyObject& ball, QPointF center, double radius, double scale) const
{
    PainterStateGuard guard(canvas);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.translate(center);
    // The 4 is added before scaling, so the extra rim grows and shrinks with the ball: radius 10
    // at scale 0.5 gives 7.
    const double r = (radius + 4) * scale;
    // A dark backing under a light ball and a light one under a dark ball keep the glyph visible.
    const double luminance = ActivityIconColor::relativeLuminance(ball.color());
    // The test flips at a luminance of about 0.337, where the square of 0.387 reaches 0.15. A
    // luminance of 0.5 gives 0.3025 and a black disc; 0.2 gives 0.0625 and a white one.
    const bool light = std::pow(luminance + 0.05, 2) > 0.15;
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(light ? Qt::black : Qt::white);
    // The disc has to come first, as the glyph is painted over it. The glyph size of 2.4 r is
    // larger than the disc's diameter of 2 r.
    canvas.drawEllipse(QPointF(0, 0), r, r);
    paintCentredGlyph(
        canvas, MaterialIcons::sportsTennis(), 2.4 * r, FieldRendererBase::toColor(ball.color()));
}

} // namespace velmora
