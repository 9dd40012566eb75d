#pragma once

#include "activities/core/field_renderer_base.h"

namespace velmora {

// The handball court top-down: a 2 m surround, tinted goal areas, sidelines and goal lines, the
// centre line with its dot, goal-area lines, dashed free-throw lines, penalty, goalkeeper and
// substitution marks, and the goals. In half-field mode only the left half up to the centre line.
class HandballFieldRenderer : public FieldRendererBase {
public:
    using FieldRendererBase::FieldRendererBase;

    // (L + 4, W + 4) metres; in half-field mode the length is (L + 4) / 2 + 2.
    QSizeF getTotalFieldDimensions() const override;
    void drawFieldMarkings(QPainter& canvas, QSizeF size) const override;
};

} // namespace velmora
