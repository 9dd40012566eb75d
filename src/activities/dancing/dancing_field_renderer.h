#pragma once

#include "activities/core/field_renderer_base.h"

class QPen;

namespace velmora {

// The dance stage: the configured floor with no run-off, a light positioning grid, dashed zone
// lines, centre marks and wing markers, all in the marking colour. It paints no floor.
class DancingFieldRenderer : public FieldRendererBase {
public:
    using FieldRendererBase::FieldRendererBase;
    QSizeF getTotalFieldDimensions() const override; // (L, W)
    QPointF getPlayableAreaPixelOffset() const override; // (0, 0)
    void drawFieldMarkings(QPainter& canvas, QSizeF size) const override;

    // 5 px dashes and 3 px gaps from `from`, the last dash cut at `to`; equal points draw
    // nothing. The pool and the theatre stage use it too.
    static void drawDashedLine(QPainter& canvas, QPointF from, QPointF to, const QPen& pen);
};

} // namespace velmora
