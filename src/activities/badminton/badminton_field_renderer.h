#pragma once

#include "activities/badminton/badminton_field_constants.h"
#include "activities/core/field_renderer_base.h"

namespace velmora {

// The regulation badminton court (13.4 x 6.1 m) with 2 m of floor around it, whatever length and
// width the configuration carries; "courtType" chooses the doubles and singles lines.
class BadmintonFieldRenderer : public FieldRendererBase {
public:
    BadmintonFieldRenderer(FieldConfiguration configuration, BadmintonFieldConstants constants);
    QSizeF getTotalFieldDimensions() const override; // always 17.4 x 10.1 m
    void drawFieldMarkings(QPainter& canvas, QSizeF size) const override;

    const BadmintonFieldConstants& constants() const { return m_constants; }

private:
    BadmintonFieldConstants m_constants; // held, not consulted while drawing
};

} // namespace velmora
