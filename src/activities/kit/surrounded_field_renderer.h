#pragma once

#include "activities/core/field_renderer_base.h"

namespace velmora {

// The canvas of the fields with 5 m of run-off on every side (soccer, volleyball): the
// configured length and width plus 10 m each, the playable field at (100, 100). Neither reads
// "halfFieldMode".
class SurroundedFieldRenderer : public FieldRendererBase {
public:
    using FieldRendererBase::FieldRendererBase;
    QSizeF getTotalFieldDimensions() const override;
    QPointF getPlayableAreaPixelOffset() const override;
};

} // namespace velmora
