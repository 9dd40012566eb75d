#pragma once

#include "activities/core/field_renderer_base.h"

#include <memory>

namespace velmora {

class BaseballFieldConstants;

// The baseball field top-down: grass, infield dirt, base paths and home-plate area, the
// pitcher's mound, foul lines, the outfield fence, batter's, catcher's and coach's boxes, the
// on-deck circles, the bases and home plate. Every position comes from the constants it holds;
// it reads no colours or settings from the configuration and always draws the whole field.
class BaseballFieldRenderer : public FieldRendererBase {
public:
    BaseballFieldRenderer(
        FieldConfiguration configuration, std::shared_ptr<const BaseballFieldConstants> constants);
    ~BaseballFieldRenderer() override;

    // The configuration's length by width: no run-off.
    QSizeF getTotalFieldDimensions() const override;
    QPointF getPlayableAreaPixelOffset() const override { return { 0.0, 0.0 }; }
    // `size` (the playable field in pixels) sets how far the infield wedge reaches.
    void drawFieldMarkings(QPainter& canvas, QSizeF size) const override;

    const BaseballFieldConstants& constants() const { return *m_constants; }

private:
    std::shared_ptr<const BaseballFieldConstants> m_constants;
};

} // namespace velmora
