#pragma once

#include "activities/core/field_renderer_base.h"

namespace velmora {

// The basketball court top-down on a wooden floor: a 2 m surround in the field colour, painted
// keys with lane marks, boundary, centre line and circle, three-point lines, free-throw lines and
// circles, no-charge semicircles and the baskets. In half-field mode the left half up to the
// centre line.
class BasketballFieldRenderer : public FieldRendererBase {
public:
    using FieldRendererBase::FieldRendererBase;

    // (L + 4, W + 4) metres; in half-field mode the length is (L + 4) / 2 + 2.
    QSizeF getTotalFieldDimensions() const override;
    void drawFieldMarkings(QPainter& canvas, QSizeF size) const override;
};

} // namespace velmora
