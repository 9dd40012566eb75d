#pragma once

#include "activities/core/activity.h"

namespace velmora {

// Singles and doubles badminton; eighth in registration order.
class BadmintonActivity final : public Activity {
public:
    QString id() const override;
    QString displayName() const override;
    QString description() const override;
    IconGlyph icon() const override;
    int64_t primaryColor() const override;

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
    double defaultGlobalObjectScale() const override;
    void renderBallOnField(QPainter& canvas, const StrategyObject& ball, QPointF center,
        double radius, double scale) const override;
    IconViewPtr buildIconWidget(int64_t color, double size) const override;
    double objectSizeMultiplier(StrategyObjectType type) const override;
    double ballCarryElevation() const override;
    double ballInAirElevation() const override;
    double ballGroundElevation() const override;
};

} // namespace velmora
