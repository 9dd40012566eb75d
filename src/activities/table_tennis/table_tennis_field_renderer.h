#pragma once

#include "activities/core/field_renderer_base.h"
#include "activities/table_tennis/table_tennis_field_constants.h"

namespace velmora {

// The table-tennis playing space with 1 m around it: barrier panels, the table at the centre,
// its centre line and the net.
class TableTennisFieldRenderer : public FieldRendererBase {
public:
    TableTennisFieldRenderer(FieldConfiguration configuration, TableTennisFieldConstants constants);
    QSizeF getTotalFieldDimensions() const override; // (L + 2, W + 2)
    QPointF getPlayableAreaPixelOffset() const override; // (20, 20)
    void drawFieldMarkings(QPainter& canvas, QSizeF size) const override;

    const TableTennisFieldConstants& constants() const { return m_constants; }

private:
    TableTennisFieldConstants m_constants;
};

} // namespace velmora
