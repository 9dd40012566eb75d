#pragma once

#include "activities/core/field_renderer_base.h"

namespace velmora {

// The dance stage: the configured floor with no run-off, a light positioning grid, dashed zone
// lines, centre marks and wing markers, all in the marking colour. It paints no floor.
class DancingFieldRenderer : public FieldRendererBase {
public:
    using FieldRendererBase::FieldRendererBase;
    QSizeF getTotalFieldDimensions() const override; // (L, W)
    QPointF getPlayableAreaPixelOffset() const override; // (0, 0)
    void drawFieldMarkings(QPainter& canvas, QSizeF size) const override;
};

} // namespace velmora
