#pragma once

#include "activities/core/activity.h"

namespace velmora {

// The car-football arena: 102.4 x 81.92 m with cut corners, goals at both ends and boost pads.
class RocketLeagueFieldConstants : public FieldConstantsBase {
public:
    FieldType getFieldType() const override { return FieldType::rocketLeague; }
    double fieldLength() const override { return 102.4; }
    double fieldWidth() const override { return 81.92; }
    int64_t defaultFieldColor() const override { return 0xFF2D2D2D; }
    int64_t defaultMarkingColor() const override { return 0xFFCCCCCC; }
    JsonMap sportSpecificDimensions() const override;
    // Grey markings on a 0xFF1A1A1A canvas background.
    FieldConfiguration toFieldConfiguration() const override;
};

// Football played with rocket-powered cars (the video game). Its players are cars, drawn by the
// activity itself, and its ball is large.
class RocketLeagueActivity : public Activity {
public:
    QString id() const override;
    QString displayName() const override;
    QString description() const override;
    IconGlyph icon() const override;
    int64_t primaryColor() const override { return 0xFF1565C0; }
    // The car logo in the requested colour, size x size.
    IconViewPtr buildIconWidget(int64_t color, double size) const override;

    std::shared_ptr<const FieldConstantsBase> fieldConstants() const override;
    std::unique_ptr<FieldRendererBase> createFieldRenderer(
        const FieldConfiguration& configuration) const override;
    FieldConfiguration createDefaultFieldConfiguration() const override;
    Perspective3DScene createPerspective3DScene(
        const FieldConfiguration& configuration) const override;

    StrategyObject createBall(std::optional<int64_t> color = std::nullopt) const override;
    std::vector<StrategyObjectType> supportedObjectTypes() const override;
    std::vector<ObjectPropertyPtr> getObjectProperties(StrategyObjectType type) const override;
    std::vector<ActivityTool> getAvailableTools() const override;

    void renderBallOnField(QPainter& canvas, const StrategyObject& ball, QPointF center,
        double radius, double scale) const override;
    // A car seen from above, front towards +x, in the player's colour; lengths scale with
    // `radius`, stroke widths with `scale`.
    void renderPlayerOnField(
        QPainter& canvas, const StrategyObject& player, double radius, double scale) const override;
    bool usesCustomPlayerRendering() const override { return true; }
    // Cars are drawn twice and the ball four times the usual size.
    double objectSizeMultiplier(StrategyObjectType type) const override;
};

} // namespace velmora
