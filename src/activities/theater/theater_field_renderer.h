#pragma once

#include "activities/core/field_renderer_base.h"

namespace velmora {

// The theatre stage: curtain line, dashed stage zones, centre mark, wing and entrance markers on
// the configured stage with no run-off. It paints no floor.
class TheaterFieldRenderer : public FieldRendererBase {
public:
    using FieldRendererBase::FieldRendererBase;
    QSizeF getTotalFieldDimensions() const override; // (L, W)
    QPointF getPlayableAreaPixelOffset() const override; // (0, 0)
    void drawFieldMarkings(QPainter& canvas, QSizeF size) const override;
};

} // namespace velmora
