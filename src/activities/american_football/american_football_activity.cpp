/*
 * Supplies the American football activity with its ball, tools, object properties, player
 * positions and ball painting. The ball takes its id from the activity, and one text key names
 * both the ball and its tool. The position catalog is built afresh on request and fills the
 * player's position dropdown. The flat ball is painted here step by step, while the 3D ball and
 * the 3D scene are handed to helper functions.
 */
#include "activities/american_football/american_football_activity.h"

#include "activities/american_football/american_football_scene_3d.h"
#include "activities/core/activity_texts.h"
#include "activities/core/ball_objects.h"
#include "activities/core/prolate_ball_3d.h"

#include <QPainter>
#include <QRadialGradient>

namespace velmora {

QString AmericanFootballActivity::id() const
{
    return QStringLiteral("americanFootball");
}

IconGlyph AmericanFootballActivity::icon() const
{
    return MaterialIcons::sportsFootball();
}

Perspective3DScene AmericanFootballActivity::createPerspective3DScene(
    const FieldConfiguration& configuration) const
{
    // The default configuration goes along so that the scene has the standard length and width
    // beside the configured ones.
    return buildFootballScene3D(configuration, createDefaultFieldConfiguration());
}

StrategyObject AmericanFootballActivity::createBall(std::optional<int64_t> color) const
{
    return makeSportBall(id(), color.value_or(defaultBallColor),
        activityText(u"activities.americanFootball.ball"),
        BallSpec::ovalBall(QStringLiteral("americanFootball"), 0.28, 0.17, 0.17,
            QStringLiteral("leather"), 0.415, 0.45, 0.03));
}

std::vector<StrategyObjectType> AmericanFootballActivity::supportedObjectTypes() const
{
    using T = StrategyObjectType;
    return { T::player, T::ball, T::cone, T::triangleCone, T::crossMark, T::tacklingBag, T::marker,
        T::areaHighlight, T::polygonAnnotation, T::lining, T::measure };
}

std::vector<ObjectPropertyPtr> AmericanFootballActivity::getObjectProperties(
    StrategyObjectType type) const
{
    // Every other object type gets an empty list, so callers must accept one with no properties.
    if (type != StrategyObjectType::player)
        return {};
    return { positionDropdown(positionCatalog(), QStringLiteral(" \u2014 ")),
        ObjectProperty::dropdown(QStringLiteral("throwingHand"),
            activityText(u"activities.properties.throwingHand"),
            { QStringLiteral("Right"), QStringLiteral("Left") }, QStringLiteral("Right")) };
}

std::vector<ActivityTool> AmericanFootballActivity::getAvailableTools() const
{
    return { CommonTools::player(),
        ballTool(MaterialIcons::sportsFootball(), u"activities.americanFootball.ball"),
        CommonTools::cone(), CommonTools::triangleCone(), CommonTools::crossMark(),
        tacklingBagTool(u"activities.americanFootball.tacklingBag"), CommonTools::annotation(),
        CommonTools::areaHighlight(), CommonTools::polygon(), CommonTools::lining(),
        CommonTools::measure(), CommonTools::measureRadius() };
}

PositionCatalog AmericanFootballActivity::positionCatalog() const
{
    struct Entry {
        const char* code;
        const char16_t* group;
    };
    static constexpr Entry entries[] = { { "QB", u"offense" }, { "RB", u"offense" },
        { "FB", u"offense" }, { "WR", u"offense" }, { "TE", u"offense" }, { "C", u"offense" },
        { "G", u"offense" }, { "T", u"offense" }, { "DE", u"defense" }, { "DT", u"defense" },
        { "NT", u"defense" }, { "MLB", u"defense" }, { "OLB", u"defense" }, { "CB", u"defense" },
        { "FS", u"defense" }, { "SS", u"defense" }, { "K", u"specialTeams" },
        { "P", u"specialTeams" }, { "LS", u"specialTeams" }, { "H", u"specialTeams" },
        { "KR", u"specialTeams" }, { "PR", u"specialTeams" } };
    PositionCatalog catalog;
    for (const Entry& entry : entries) {
        // The code is passed on as written but lowercased for its text key: "QB" gives
        // activities.americanFootball.positions.qb. A new entry needs a text under the lowercase
        // key.
        const QString code = QString::fromLatin1(entry.code);
        catalog.push_back(PlayerPosition::fromKeys(code,
            QStringLiteral("activities.americanFootball.positions.") + code.toLower(),
            positionGroupKey(QStringView(entry.group))));
    }
    return catalog;
}

void AmericanFootballActivity::renderBallOnField(QPainter& canvas, const StrategyObject& ball,
    QPointF /*center*/, double radius, double scale) const
{
    const double r = radius;
    const QColor color = FieldRendererBase::toColor(ball.color());
    // The oval is laid around the origin and the center argument goes unused, so the canvas must
    // already be moved to the ball. With r = 10 it spans -10 to 10 across and -5 to 5 down.
    const QRectF oval(-r, -r / 2, 2 * r, r);
    auto mix = [](int from, int to, double t) {
        return static_cast<int>(std::lround(from + (to - from) * t));
    };
    // Each channel goes 18 percent of the way to 255. The default ball's red of 123 becomes 123 +
    // 132 * 0.18 = 146.76, rounded to 147.
    const QColor light(mix(color.red(), 255, 0.18), mix(color.green(), 255, 0.18),
        mix(color.blue(), 255, 0.18), mix(color.alpha(), 255, 0.18));
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);

    QRadialGradient gradient(0.5, 0.5, 0.5);
    // Object mode reads the centre and radius as fractions of the oval's bounding box, so the
    // round gradient stretches with the oval.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0.2, light);
    gradient.setColorAt(1.0, color);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(gradient);
    canvas.drawEllipse(oval);

    QPen lace(Qt::white);
    lace.setWidthF(0.9 * scale);
    lace.setCapStyle(Qt::RoundCap);
    canvas.setPen(lace);
    canvas.drawLine(QPointF(-0.44 * r, 0), QPointF(0.44 * r, 0));
    // Five laces at steps of 0.18 r; the outermost sit at 0.36 r, inside the seam's ends at 0.44
    // r.
    for (int k = -2; k <= 2; ++k)
        canvas.drawLine(QPointF(0.18 * k * r, -0.16 * r), QPointF(0.18 * k * r, 0.16 * r));

    QPen outline(Qt::black);
    outline.setWidthF(scale);
    canvas.setPen(outline);
    // Without clearing the gradient brush, this second ellipse would paint over the seam and
    // laces.
    canvas.setBrush(Qt::NoBrush);
    canvas.drawEllipse(oval);
    canvas.restore();
}

bool AmericanFootballActivity::renderBall3D(
    QPainter& canvas, const StrategyObject& ball, const Perspective3DBallContext& ballContext) const
{
    renderProlateBall3D(canvas, ball, ballContext, 0.28, 0.165, {}, 0xFFFFFFFF);
    return true;
}

} // namespace velmora
