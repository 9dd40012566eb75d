#pragma once

#include "activities/soccer/racket_court_activity.h"

namespace velmora {

// Singles and doubles badminton; eighth in registration order.
class BadmintonActivity final : public RacketCourtActivity {
public:
    QString id() const override;
    QString displayName() const override;
    QString description() const override;
    int64_t primaryColor() const override;

    std::shared_ptr<const FieldConstantsBase> fieldConstants() const override;
    std::unique_ptr<FieldRendererBase> createFieldRenderer(
        const FieldConfiguration& configuration) const override;
    FieldConfiguration createDefaultFieldConfiguration() const override;

    StrategyObject createBall(std::optional<int64_t> color = std::nullopt) const override;
    std::vector<ObjectPropertyPtr> getObjectProperties(StrategyObjectType type) const override;
    std::vector<ActivityTool> getAvailableTools() const override;
    double defaultGlobalObjectScale() const override;
    void renderBallOnField(QPainter& canvas, const StrategyObject& ball, QPointF center,
        double radius, double scale) const override;
    IconViewPtr buildIconWidget(int64_t color, double size) const override;
    double objectSizeMultiplier(StrategyObjectType type) const override;
    double ballInAirElevation() const override;
    double ballGroundElevation() const override;

protected:
    void addCourtStructures(
        Perspective3DScene& scene, const FieldConfiguration& configuration) const override;
};

} // namespace velmora
