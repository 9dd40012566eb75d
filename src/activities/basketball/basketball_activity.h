#pragma once

#include "activities/core/activity.h"

namespace velmora {

// The basketball court: 28 x 15 m with a 2 m margin on every side, black markings on wood.
class BasketballFieldConstants : public FieldConstantsBase {
public:
    static constexpr double totalLength = 32.0; // the court and its margins
    static constexpr double totalWidth = 19.0;

    FieldType getFieldType() const override { return FieldType::basketball; }
    double fieldLength() const override { return 28.0; }
    double fieldWidth() const override { return 15.0; }
    int64_t defaultFieldColor() const override { return 0xFFCD853F; }
    int64_t defaultMarkingColor() const override { return black; }
    JsonMap sportSpecificDimensions() const override;
    // Black markings on a 0xFFCC6633 canvas background.
    FieldConfiguration toFieldConfiguration() const override;
};

// Basketball, the indoor 5-on-5 sport.
class BasketballActivity : public Activity {
public:
    QString id() const override;
    QString displayName() const override;
    QString description() const override;
    IconGlyph icon() const override;
    int64_t primaryColor() const override { return 0xFFFF7F00; }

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

    // A black disc of radius (radius + 6) x scale with the basketball glyph in the ball's colour
    // and a black rim.
    void renderBallOnField(QPainter& canvas, const StrategyObject& ball, QPointF center,
        double radius, double scale) const override;
    double defaultGlobalObjectScale() const override { return 0.5; }
};

} // namespace velmora
