/*
 * Answers what the app asks about rugby: the objects, tools and player properties on offer, how
 * the ball is made and drawn, and which 3D scene shows the pitch. The methods are const and build
 * their results when called, so there is no order of calls to keep. A few lean on each other:
 * createBall takes its sport from id(), and the player's position choices come from
 * positionCatalog().
 */
#include "activities/rugby/rugby_activity.h"

#include "activities/core/activity_texts.h"
#include "activities/core/ball_objects.h"
#include "activities/core/prolate_ball_3d.h"
#include "activities/rugby/rugby_scene_3d.h"

#include "core/json.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace velmora {

QString RugbyActivity::id() const
{
    return QStringLiteral("rugby");
}

IconGlyph RugbyActivity::icon() const
{
    return MaterialIcons::sportsRugby();
}

// The default field goes along because the scene metrics are given its length and width beside the
// actual configuration.
Perspective3DScene RugbyActivity::createPerspective3DScene(
    const FieldConfiguration& configuration) const
{
    return buildRugbyScene3D(configuration, createDefaultFieldConfiguration());
}

StrategyObject RugbyActivity::createBall(std::optional<int64_t> color) const
{
    return makeSportBall(id(), color.value_or(defaultBallColor),
        activityText(u"activities.rugby.ball"),
        BallSpec::ovalBall(QStringLiteral("rugby"), 0.28, 0.19, 0.19, QStringLiteral("leather"),
            0.435, 0.5, 0.02));
}

std::vector<StrategyObjectType> RugbyActivity::supportedObjectTypes() const
{
    using T = StrategyObjectType;
    return { T::player, T::ball, T::cone, T::tacklingBag, T::triangleCone, T::crossMark, T::drawing,
        T::annotation, T::marker, T::areaHighlight, T::polygonAnnotation, T::lining, T::measure };
}

// Kinds other than players get an empty list. The dropdown is fed by positionCatalog(), so a
// change to the catalog also changes the choices here.
std::vector<ObjectPropertyPtr> RugbyActivity::getObjectProperties(StrategyObjectType type) const
{
    if (type != StrategyObjectType::player)
        return {};
    return { ObjectProperty::toggle(QStringLiteral("hasTacklingShield"),
                 activityText(u"activities.properties.tacklingShield")),
        positionDropdown(positionCatalog(), QStringLiteral(" \u00B7 ")) };
}

std::vector<ActivityTool> RugbyActivity::getAvailableTools() const
{
    return { CommonTools::player(),
        ballTool(MaterialIcons::sportsRugby(), u"activities.rugby.ball"), CommonTools::cone(),
        CommonTools::triangleCone(), CommonTools::crossMark(),
        tacklingBagTool(u"activities.rugby.tacklingBag"), CommonTools::annotation(),
        CommonTools::areaHighlight(), CommonTools::polygon(), CommonTools::lining(),
        CommonTools::measure(), CommonTools::measureRadius() };
}

// Jersey numbers double as position codes, and each needs a text under its own key: 8 gives "8",
// "activities.rugby.positions.p8" and the forwards group, while 9 is the first of the backs.
PositionCatalog RugbyActivity::positionCatalog() const
{
    PositionCatalog catalog;
    for (int number = 1; number <= 15; ++number) {
        const QString code = QString::number(number);
        catalog.push_back(
            PlayerPosition::fromKeys(code, QStringLiteral("activities.rugby.positions.p") + code,
                positionGroupKey(number <= 8 ? u"forwards" : u"backs")));
    }
    return catalog;
}

// Draws around (0, 0) and ignores the centre argument, so the painter's origin must already lie on
// the ball.
void RugbyActivity::renderBallOnField(QPainter& canvas, const StrategyObject& ball,
    QPointF /*center*/, double radius, double scale) const
{
    const double r = radius;
    const QColor color = FieldRendererBase::toColor(ball.color());
    const QRectF oval(-r, -r / 2, 2 * r, r);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);

    QRadialGradient gradient(QPointF(0, 0), r);
    gradient.setColorAt(0.3, color);
    gradient.setColorAt(1.0, color);
    // The gradient spans the oval, as the fill of a box does.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    // In object mode coordinates run from 0 to 1 across the oval's bounding box, so 0.5 is its
    // middle; these values replace the pixel ones given to the constructor.
    gradient.setCenter(0.5, 0.5);
    gradient.setFocalPoint(0.5, 0.5);
    gradient.setRadius(0.5);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(gradient);
    canvas.drawEllipse(oval);

    // Flat ends: the seams stop at 0.4 r, where they stand out of the oval.
    QPen seam(Qt::black, 0.8 * scale, Qt::SolidLine, Qt::FlatCap);
    canvas.setPen(seam);
    canvas.setBrush(Qt::NoBrush);
    // At 0.7 r the oval's half-height is 0.5 r x sqrt(1 - 0.49), about 0.36 r, so a seam reaching
    // 0.4 r crosses it fully.
    for (double x : { -0.7 * r, 0.7 * r }) {
        QPainterPath path(QPointF(x, -0.4 * r));
        path.quadTo(QPointF(x, 0), QPointF(x, 0.4 * r));
        canvas.drawPath(path);
    }

    QPen lace(Qt::black);
    lace.setWidthF(0.6 * scale);
    lace.setCapStyle(Qt::RoundCap);
    canvas.setPen(lace);
    for (double y : { -0.15 * r, 0.0, 0.15 * r })
        canvas.drawLine(QPointF(-0.3 * r, y), QPointF(0.3 * r, y));

    // The outline comes last to lie over the seams. The brush is still empty here; a filled one
    // would paint over seams and laces.
    QPen outline(Qt::black);
    outline.setWidthF(scale);
    canvas.setPen(outline);
    canvas.drawEllipse(oval);
    canvas.restore();
}

bool RugbyActivity::renderBall3D(
    QPainter& canvas, const StrategyObject& ball, const Perspective3DBallContext& ballContext) const
{
    renderProlateBall3D(canvas, ball, ballContext, 0.30, 0.18);
    return true;
}

} // namespace velmora
