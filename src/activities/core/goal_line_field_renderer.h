#pragma once

#include "activities/core/field_renderer_base.h"

namespace velmora {

// The geometry of the football codes whose playable field runs between two goal lines with a
// scoring zone behind each (rugby's in-goal areas, the gridiron's end zones): the render canvas
// reaches 5 m beyond each zone's end line and each sideline; in half-field mode only the left half
// is drawn, ending 5 m beyond halfway. The frame origin is the top end of the left goal line.
class GoalLineFieldRenderer : public FieldRendererBase {
public:
    using FieldRendererBase::FieldRendererBase;

    QSizeF getTotalFieldDimensions() const override;
    // ((zone depth + 5) x 20, 100).
    QPointF getPlayableAreaPixelOffset() const override;

    // Canvas metres (from the render canvas's top-left corner) to the drawing frame.
    QPointF toScreen(double x, double y) const;

protected:
    // The depth in metres of the zone behind each goal line, from the sport's settings.
    virtual double goalZoneDepth() const = 0;
};

} // namespace velmora
