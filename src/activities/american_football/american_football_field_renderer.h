#pragma once

#include "activities/core/field_renderer_base.h"

class QFont;

namespace velmora {

// The gridiron top-down: striped grass between the goal lines, darker end zones, a border band,
// sidelines, end and goal lines, yard lines, hash marks, numerals with arrows, two-point lines,
// pylons and goal posts. The render canvas reaches 5 m beyond each end line and sideline; in
// half-field mode the left half is drawn, up to midfield.
class AmericanFootballFieldRenderer : public FieldRendererBase {
public:
    static constexpr double yard = 0.9144; // metres

    using FieldRendererBase::FieldRendererBase;

    QSizeF getTotalFieldDimensions() const override;
    // ((endZoneDepth + 5) x 20, 100): the frame origin is the top end of the left goal line.
    QPointF getPlayableAreaPixelOffset() const override;
    void drawFieldMarkings(QPainter& canvas, QSizeF size) const override;

    // Canvas metres to the drawing frame.
    QPointF toScreen(double x, double y) const;

private:
    double endZoneDepth() const;
    void drawNumeral(QPainter& canvas, const QString& text, const QFont& font, const QColor& color,
                     int arrowDirection, QPointF center, double arrowSize, double rotation) const;
    void drawGoalPost(QPainter& canvas, double x, double centerY, double postWidth) const;
};

} // namespace velmora
