/*
 * Declares soccer's answers to the Activity interface. The class has no fields: its methods are
 * const and hand back values or newly made objects, so nothing has to be set up before a call.
 */
#pragma once

#include "activities/core/activity.h"

namespace velmora {

// Association football on a 105 x 68 m pitch; second in registration order.
class SoccerActivity final : public Activity {
public:
    QString id() const override;
    QString displayName() const override;
    QString description() const override;
    IconGlyph icon() const override;
    int64_t primaryColor() const override;

    // Shared ownership here, sole ownership for the renderer below: the constants may be held by
    // several users, a renderer by one.
    std::shared_ptr<const FieldConstantsBase> fieldConstants() const override;
    std::unique_ptr<FieldRendererBase> createFieldRenderer(
        const FieldConfiguration& configuration) const override;
    FieldConfiguration createDefaultFieldConfiguration() const override;
    Perspective3DScene createPerspective3DScene(
        const FieldConfiguration& configuration) const override;

    // Default arguments follow the static type, so this one applies to calls made through
    // SoccerActivity itself.
    StrategyObject createBall(std::optional<int64_t> color = std::nullopt) const override;
    std::vector<StrategyObjectType> supportedObjectTypes() const override;
    std::vector<ObjectPropertyPtr> getObjectProperties(StrategyObjectType type) const override;
    std::vector<ActivityTool> getAvailableTools() const override;
    double defaultGlobalObjectScale() const override;
    void renderBallOnField(QPainter& canvas, const StrategyObject& ball, QPointF center,
        double radius, double scale) const override;
    std::vector<double> measurePresetsMeters() const override;
};

} // namespace velmora
