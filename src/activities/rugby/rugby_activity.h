#pragma once

#include "activities/core/field_sport_activity.h"
#include "activities/rugby/rugby_field_constants.h"
#include "activities/rugby/rugby_field_renderer.h"

namespace velmora {

// Rugby union: the first activity registered and so the default of the whole system.
class RugbyActivity : public FieldSportActivity<RugbyFieldConstants, RugbyFieldRenderer> {
public:
    QString id() const override;
    IconGlyph icon() const override;
    int64_t primaryColor() const override { return 0xFF2E7D32; }

    Perspective3DScene createPerspective3DScene(
        const FieldConfiguration& configuration) const override;
    StrategyObject createBall(std::optional<int64_t> color = std::nullopt) const override;

    std::vector<StrategyObjectType> supportedObjectTypes() const override;
    std::vector<ObjectPropertyPtr> getObjectProperties(StrategyObjectType type) const override;
    std::vector<ActivityTool> getAvailableTools() const override;
    PositionCatalog positionCatalog() const override;

    // An oval of 2r by r with end seams, lacing and a black outline.
    void renderBallOnField(QPainter& canvas, const StrategyObject& ball, QPointF center,
        double radius, double scale) const override;
    // A prolate ball 0.30 m by 0.18 m.
    bool renderBall3D(QPainter& canvas, const StrategyObject& ball,
        const Perspective3DBallContext& ballContext) const override;

    std::vector<double> measurePresetsMeters() const override { return { 5.0, 10.0, 22.0 }; }
    double defaultGlobalObjectScale() const override { return 0.4; }
    double ballCarryElevation() const override { return 0.8; }

    static constexpr int64_t defaultBallColor = 0xFF8B4513;
};

} // namespace velmora
