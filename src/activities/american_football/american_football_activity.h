#pragma once

#include "activities/american_football/american_football_field_constants.h"
#include "activities/american_football/american_football_field_renderer.h"
#include "activities/core/field_sport_activity.h"

namespace velmora {

// American football, on a field measured in yards converted to metres.
class AmericanFootballActivity
    : public FieldSportActivity<AmericanFootballFieldConstants, AmericanFootballFieldRenderer> {
public:
    QString id() const override;
    IconGlyph icon() const override;
    int64_t primaryColor() const override { return 0xFF8D4E1C; }

    Perspective3DScene createPerspective3DScene(
        const FieldConfiguration& configuration) const override;
    StrategyObject createBall(std::optional<int64_t> color = std::nullopt) const override;

    std::vector<StrategyObjectType> supportedObjectTypes() const override;
    std::vector<ObjectPropertyPtr> getObjectProperties(StrategyObjectType type) const override;
    std::vector<ActivityTool> getAvailableTools() const override;
    PositionCatalog positionCatalog() const override;

    // An oval of 2r by r with a white seam and laces and a black outline.
    void renderBallOnField(QPainter& canvas, const StrategyObject& ball, QPointF center,
        double radius, double scale) const override;
    // A prolate ball 0.28 m by 0.165 m with white lacing, no seam rings.
    bool renderBall3D(QPainter& canvas, const StrategyObject& ball,
        const Perspective3DBallContext& ballContext) const override;

    std::vector<double> measurePresetsMeters() const override { return { 4.572, 9.144 }; }
    double defaultGlobalObjectScale() const override { return 0.4; }
    double ballCarryElevation() const override { return 0.9; }
    double ballInAirElevation() const override { return 2.5; }

    static constexpr int64_t defaultBallColor = 0xFF7B3F00;
};

} // namespace velmora
