#pragma once

#include "activities/core/activity.h"

namespace velmora {

// A baseball field on a 140 x 140 m square: home plate near the bottom edge, the outfield towards
// the top; x to the right, y downwards, metres. Every position call returns a new point.
class BaseballFieldConstants : public FieldConstantsBase {
public:
    FieldType getFieldType() const override { return FieldType::baseball; }
    double fieldLength() const override { return 140.0; }
    double fieldWidth() const override { return 140.0; }
    int64_t defaultFieldColor() const override { return 0xFF228B22; }
    JsonMap sportSpecificDimensions() const override;

    QPointF getHomePlatePosition() const;
    QPointF getFirstBasePosition() const;
    QPointF getSecondBasePosition() const;
    QPointF getThirdBasePosition() const;
    QPointF getPitcherMoundPosition() const;
    QPointF getCatcherBoxPosition() const;
    QPointF getRightBatterBoxPosition() const;
    QPointF getLeftBatterBoxPosition() const;
    // Just outside the square (x above 140); callers use it unchanged.
    QPointF getRightFieldFencePoint() const;
    QPointF getLeftFieldFencePoint() const;
};

// Baseball, the 9-player diamond sport. Holds its own field constants, made with the activity.
class BaseballActivity : public Activity {
public:
    BaseballActivity();

    QString id() const override;
    QString displayName() const override;
    QString description() const override;
    IconGlyph icon() const override;
    int64_t primaryColor() const override { return 0xFFFFFFFF; }

    std::shared_ptr<const FieldConstantsBase> fieldConstants() const override;
    std::unique_ptr<FieldRendererBase> createFieldRenderer(
        const FieldConfiguration& configuration) const override;
    // Built directly: a transparent field colour, since the renderer paints its own grass.
    FieldConfiguration createDefaultFieldConfiguration() const override;
    Perspective3DScene createPerspective3DScene(
        const FieldConfiguration& configuration) const override;

    // White by default; its property map has no ball-to-player link keys.
    StrategyObject createBall(std::optional<int64_t> color = std::nullopt) const override;
    std::vector<StrategyObjectType> supportedObjectTypes() const override;
    std::vector<ObjectPropertyPtr> getObjectProperties(StrategyObjectType type) const override;
    std::vector<ActivityTool> getAvailableTools() const override;

    // The baseball glyph in the ball's colour on a black disc (light balls) or a white one.
    void renderBallOnField(QPainter& canvas, const StrategyObject& ball, QPointF center,
        double radius, double scale) const override;
    double defaultGlobalObjectScale() const override { return 0.6; }

private:
    std::shared_ptr<const BaseballFieldConstants> m_constants;
};

} // namespace velmora
