#pragma once

#include "activities/kit/surrounded_field_renderer.h"

namespace velmora {

// The soccer pitch: striped grass, boundary, halfway line and centre spot always, and the
// switched markings sized by the sport settings.
class SoccerFieldRenderer : public SurroundedFieldRenderer {
public:
    using SurroundedFieldRenderer::SurroundedFieldRenderer;
    void drawFieldMarkings(QPainter& canvas, QSizeF size) const override;
};

} // namespace velmora
