/*
 * Answers the activity interface for a racket sport from one RacketCourtFacts record, so sports
 * differ by data and by three function pointers: ball tool, ball painting and 3D scene. The record
 * is moved in on construction and only read afterwards. Texts are looked up on each call under
 * keys made from the sport's id. The default field comes from the subclass through a virtual call
 * and is handed to the scene builder beside the play's own field.
 */
#include "activities/kit/racket_court_activity.h"

#include "activities/core/activity_texts.h"
#include "activities/core/field_renderer_base.h"

#include "data/models/id_utils.h"

#include <QPainter>

#include <utility>

namespace velmora {

namespace {

// activities.<sport>.<leaf>
QString sportText(const QString& sport, QStringView leaf)
{
    return activityText(QString(QStringLiteral("activities.") + sport + u'.' + leaf.toString()));
}

} // namespace

RacketCourtActivity::RacketCourtActivity(RacketCourtFacts facts)
    : m_facts(std::move(facts))
{
}

QString RacketCourtActivity::id() const
{
    return m_facts.id;
}

QString RacketCourtActivity::displayName() const
{
    return sportText(m_facts.id, u"name");
}

QString RacketCourtActivity::description() const
{
    return sportText(m_facts.id, u"description");
}

IconGlyph RacketCourtActivity::icon() const
{
    return MaterialIcons::sportsTennis();
}

int64_t RacketCourtActivity::primaryColor() const
{
    return m_facts.primaryColor;
}

std::vector<StrategyObjectType> RacketCourtActivity::supportedObjectTypes() const
{
    return courtSportObjectTypes();
}

Perspective3DScene RacketCourtActivity::createPerspective3DScene(
    const FieldConfiguration& configuration) const
{
    return m_facts.buildScene3D(configuration, createDefaultFieldConfiguration());
}

StrategyObject RacketCourtActivity::createBall(std::optional<int64_t> color) const
{
    // Without a given colour the sport's own ball colour is used; the object id is generated from
    // the sport's id with _ball added.
    const StrategyObject ball = StrategyObject::ball(color.value_or(m_facts.ballColor),
        IdUtils::generateObjectId(QString(m_facts.id + QStringLiteral("_ball"))),
        sportText(m_facts.id, u"ball"));
    // The property map made from the ball spec is the one change requested of copyWith, since the
    // factory call above is not given it.
    StrategyObject::Changes changes;
    changes.properties = customBallPropertyMap(m_facts.ball);
    return ball.copyWith(changes);
}

std::vector<ObjectPropertyPtr> RacketCourtActivity::getObjectProperties(
    StrategyObjectType type) const
{
    // Only players have editable properties in these sports; other types get an empty list.
    if (type != StrategyObjectType::player)
        return {};
    // Built on every call: the labels are read in the current language.
    std::vector<ObjectPropertyPtr> properties {
        textDropdown(QStringLiteral("position"), u"activities.properties.position",
            m_facts.positions.options, m_facts.positions.defaultValue),
        textDropdown(QStringLiteral("handedness"), u"activities.properties.handedness",
            { "Right-handed", "Left-handed" }, QStringLiteral("Right-handed")),
    };
    // Grip is optional, so it cannot stand in the list above; adding it at this point keeps it
    // between handedness and playing style. A sport without grips gets three dropdowns, one with
    // them four.
    if (m_facts.grips)
        properties.push_back(textDropdown(QStringLiteral("grip"), u"activities.properties.grip",
            m_facts.grips->options, m_facts.grips->defaultValue));
    properties.push_back(
        textDropdown(QStringLiteral("playingStyle"), u"activities.properties.playingStyle",
            m_facts.playingStyles.options, m_facts.playingStyles.defaultValue));
    return properties;
}

std::vector<ActivityTool> RacketCourtActivity::getAvailableTools() const
{
    return sportTools(m_facts.ballTool());
}

void RacketCourtActivity::renderBallOnField(
    QPainter& canvas, const StrategyObject& ball, QPointF center, double radius, double scale) const
{
    // The guard undoes the translation on return. The sport's painter draws round the origin, so
    // the move to `center` must come before its call.
    PainterStateGuard guard(canvas);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.translate(center);
    m_facts.paintBall(canvas, ball, radius, scale);
}

double RacketCourtActivity::defaultGlobalObjectScale() const
{
    return m_facts.defaultGlobalObjectScale;
}

double RacketCourtActivity::objectSizeMultiplier(StrategyObjectType type) const
{
    return type == StrategyObjectType::ball ? m_facts.ballSizeMultiplier : 1.0;
}

double RacketCourtActivity::ballCarryElevation() const
{
    // Fixed for these sports, in metres, while the in-air and ground heights are read from the
    // facts.
    return 1.0;
}

double RacketCourtActivity::ballInAirElevation() const
{
    return m_facts.ballInAirElevation;
}

double RacketCourtActivity::ballGroundElevation() const
{
    return m_facts.ballGroundElevation;
}

} // namespace velmora
