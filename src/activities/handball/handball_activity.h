/*
 * Declares the handball court's constants and the activity built on them. HandballFieldConstants
 * gives the standard size, colour and a map of further measures; HandballActivity creates it when
 * needed and derives the default configuration from it. A configuration is then handed to the
 * field renderer or the scene builder. Neither class adds data members, so results come from
 * constants and arguments.
 */
#pragma once

#include "activities/core/activity.h"

namespace velmora {

// The handball court: 40 x 20 m, blue floor, white markings, orange goal areas.
class HandballFieldConstants : public FieldConstantsBase {
public:
    FieldType getFieldType() const override { return FieldType::handball; }
    double fieldLength() const override { return 40.0; }
    double fieldWidth() const override { return 20.0; }
    // The 64-bit type keeps an opaque ARGB colour positive; it would not fit a signed 32-bit
    // integer.
    int64_t defaultFieldColor() const override { return 0xFF0099CC; }
    JsonMap sportSpecificDimensions() const override;
};

// Team handball, the indoor 7-a-side sport.
class HandballActivity : public Activity {
public:
    QString id() const override;
    QString displayName() const override;
    QString description() const override;
    IconGlyph icon() const override;
    int64_t primaryColor() const override { return 0xFF2196F3; }

    std::shared_ptr<const FieldConstantsBase> fieldConstants() const override;
    // The caller owns the renderer alone, whereas the constants above come with shared ownership.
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
    std::vector<double> measurePresetsMeters() const override { return { 3.0 }; }
    double defaultGlobalObjectScale() const override { return 0.6; }
};

} // namespace velmora
