#pragma once

#include "activities/core/field_renderer_base.h"

namespace velmora {

// The pool inside its deck of "poolDeckMargin" metres (default 3): deck, water gradient, outline,
// formation grid, lane markers, centre line and dashed depth zones.
class SynchronizedSwimmingFieldRenderer : public FieldRendererBase {
public:
    using FieldRendererBase::FieldRendererBase;
    // (L + 2d, W + 2d); throws ArgumentError when "poolDeckMargin" is not a number.
    QSizeF getTotalFieldDimensions() const override;
    QPointF getPlayableAreaPixelOffset() const override; // (20 d, 20 d)
    void drawFieldMarkings(QPainter& canvas, QSizeF size) const override;

private:
    double deckMargin() const;
};

} // namespace velmora
