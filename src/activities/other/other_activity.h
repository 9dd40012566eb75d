#pragma once

#include "activities/core/activity.h"

namespace velmora {

// The free activity's field: a blank grey 400 x 400 m square.
class OtherFieldConstants : public FieldConstantsBase {
public:
    FieldType getFieldType() const override { return FieldType::custom; }
    double fieldLength() const override { return 400.0; }
    double fieldWidth() const override { return 400.0; }
    int64_t defaultFieldColor() const override { return 0xFF8E9399; }
    // The grid spacings and display switches; no half-field keys.
    JsonMap sportSpecificDimensions() const override;
};

// The generic activity for anything that is none of the sports: drills, planning, simulations.
// Its "ball" is a generic round object and it offers an obstacle marker.
class OtherActivity : public Activity {
public:
    QString id() const override;
    QString displayName() const override;
    QString description() const override;
    IconGlyph icon() const override;
    int64_t primaryColor() const override { return 0xFF607D8B; }

    std::shared_ptr<const FieldConstantsBase> fieldConstants() const override;
    std::unique_ptr<FieldRendererBase> createFieldRenderer(
        const FieldConfiguration& configuration) const override;
    FieldConfiguration createDefaultFieldConfiguration() const override;
    Perspective3DScene createPerspective3DScene(
        const FieldConfiguration& configuration) const override;

    // Grey 0xFF616161 by default, with an "other_object" id.
    StrategyObject createBall(std::optional<int64_t> color = std::nullopt) const override;
    std::vector<StrategyObjectType> supportedObjectTypes() const override;
    std::vector<ObjectPropertyPtr> getObjectProperties(StrategyObjectType type) const override;
    std::vector<ActivityTool> getAvailableTools() const override;

    // A disc of `radius` (not scaled) with a highlight and a thin dark rim.
    void renderBallOnField(QPainter& canvas, const StrategyObject& ball, QPointF center,
        double radius, double scale) const override;
    std::vector<double> measurePresetsMeters() const override;
    double defaultGlobalObjectScale() const override { return 0.5; }
    double ballCarryElevation() const override { return 1.0; }
};

} // namespace velmora
