#pragma once

#include "activities/kit/surrounded_field_renderer.h"

namespace velmora {

// The volleyball court inside its 5 m free zone: attack zones, boundary, centre line or net with
// posts, attack lines and service-zone marks.
class VolleyballFieldRenderer : public SurroundedFieldRenderer {
public:
    using SurroundedFieldRenderer::SurroundedFieldRenderer;
    void drawFieldMarkings(QPainter& canvas, QSizeF size) const override;
};

} // namespace velmora
