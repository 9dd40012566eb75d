#pragma once

#include "activities/core/field_renderer_base.h"
#include "activities/tchoukball/tchoukball_field_constants.h"

namespace velmora {

// The regulation tchoukball court (27 x 16 m) on a 31 x 20 m canvas, whatever the configuration
// carries: boundary, centre line, the two forbidden zones and the rebounders.
class TchoukballFieldRenderer : public FieldRendererBase {
public:
    TchoukballFieldRenderer(FieldConfiguration configuration, TchoukballFieldConstants constants);
    QSizeF getTotalFieldDimensions() const override; // always 31 x 20 m
    void drawFieldMarkings(QPainter& canvas, QSizeF size) const override;

    const TchoukballFieldConstants& constants() const { return m_constants; }

private:
    // A half disc of `radius` px facing `facing` (radians), filled and outlined. A valid
    // `baselineColor` repaints the inner half of the 1 px baseline the disc covers in that colour
    // (the zone filled opaque over a line that must show through it).
    void drawForbiddenZone(QPainter& canvas, QPointF centre, const QColor& color, double radius,
        double facing, const QColor& baselineColor) const;
    void drawRebounder(QPainter& canvas, const QRectF& frame) const;

    TchoukballFieldConstants m_constants;
};

} // namespace velmora
