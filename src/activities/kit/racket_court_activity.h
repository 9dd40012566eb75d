#pragma once

#include "activities/core/activity.h"
#include "activities/kit/sport_lists.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// The choices of one player dropdown and the one a new player starts with.
struct RacketChoices {
    QStringList options;
    QString defaultValue;
};

// What tells one racket sport from another where their activities otherwise agree.
struct RacketCourtFacts {
    // Also the key of its texts: activities.<id>.name, .description and .ball.
    QString id;
    int64_t primaryColor = 0; // 0xAARRGGBB
    int64_t ballColor = 0; // the ball's colour when createBall is given none
    CustomBallSpec ball;
    // The player dropdowns: position, handedness (the same in every racket sport), grip when
    // given, playing style.
    RacketChoices positions;
    std::optional<RacketChoices> grips;
    RacketChoices playingStyles;
    // The ball tool of the menu, built on every call so that its label follows the language.
    ActivityTool (*ballTool)() = nullptr;
    // The ball seen from above, centred on the origin of `canvas` (antialiased, its state kept):
    // `radius` does not follow `scale`, the outlines do.
    void (*paintBall)(QPainter& canvas, const StrategyObject& ball, double radius, double scale)
        = nullptr;
    // The court in the first-person view: the play's field and the sport's default field.
    Perspective3DScene (*buildScene3D)(
        const FieldConfiguration& configuration, const FieldConfiguration& defaults)
        = nullptr;
    double defaultGlobalObjectScale = 1.0;
    double ballSizeMultiplier = 1.0; // players and everything else keep 1.0
    double ballInAirElevation = 1.5; // metres
    double ballGroundElevation = 0.0; // metres
};

// What badminton and table tennis share: the racket icon, the court object kinds, an indoor 3D
// scene, a ball carried at 1 m, and names, ball, tools, player
// properties, scales, elevations and court structures read from the sport's facts.
class RacketCourtActivity : public Activity {
public:
    QString id() const final;
    QString displayName() const final;
    QString description() const final;
    IconGlyph icon() const final;
    int64_t primaryColor() const final;
    std::vector<StrategyObjectType> supportedObjectTypes() const final;
    Perspective3DScene createPerspective3DScene(
        const FieldConfiguration& configuration) const final;

    StrategyObject createBall(std::optional<int64_t> color = std::nullopt) const final;
    std::vector<ObjectPropertyPtr> getObjectProperties(StrategyObjectType type) const final;
    std::vector<ActivityTool> getAvailableTools() const final;
    void renderBallOnField(QPainter& canvas, const StrategyObject& ball, QPointF center,
        double radius, double scale) const final;
    double defaultGlobalObjectScale() const final;
    double objectSizeMultiplier(StrategyObjectType type) const final;
    double ballCarryElevation() const final;
    double ballInAirElevation() const final;
    double ballGroundElevation() const final;

protected:
    // Every function of `facts` must be set.
    explicit RacketCourtActivity(RacketCourtFacts facts);

private:
    RacketCourtFacts m_facts;
};

// A racket sport whose field comes from its `Constants`, is drawn by a `Renderer` built from the
// configuration and fresh constants, and whose icon is an `Icon` of some size and colour.
template<class Constants, class Renderer, class Icon>
class RacketCourtSport : public RacketCourtActivity {
public:
    std::shared_ptr<const FieldConstantsBase> fieldConstants() const override
    {
        return std::make_shared<Constants>();
    }
    std::unique_ptr<FieldRendererBase> createFieldRenderer(
        const FieldConfiguration& configuration) const override
    {
        return std::make_unique<Renderer>(configuration, Constants());
    }
    FieldConfiguration createDefaultFieldConfiguration() const override
    {
        return Constants().toFieldConfiguration();
    }
    IconViewPtr buildIconWidget(int64_t color, double size) const override
    {
        return std::make_shared<Icon>(size, color);
    }

protected:
    using RacketCourtActivity::RacketCourtActivity;
};

} // namespace velmora
