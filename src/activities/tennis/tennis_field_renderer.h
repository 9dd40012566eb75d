#pragma once

#include "activities/core/field_renderer_base.h"
#include "activities/tennis/tennis_field_constants.h"

namespace velmora {

// The regulation tennis court (23.77 x 10.97 m) with 2 m of floor around it, whatever length and
// width the configuration carries; "courtType" chooses the sidelines.
class TennisFieldRenderer : public FieldRendererBase {
public:
    TennisFieldRenderer(FieldConfiguration configuration, TennisFieldConstants constants);
    QSizeF getTotalFieldDimensions() const override; // always 27.77 x 14.97 m
    void drawFieldMarkings(QPainter& canvas, QSizeF size) const override;

    const TennisFieldConstants& constants() const { return m_constants; }

private:
    TennisFieldConstants m_constants;
};

} // namespace velmora
