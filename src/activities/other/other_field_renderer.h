#pragma once

#include "activities/core/field_renderer_base.h"

#include <memory>
#include <optional>

namespace velmora {

class OtherFieldConstants;

// The free activity's field: a neutral surface with a minor and a major metric grid, distance
// labels in metres around the edges, a border and a centre mark, inside a 10 m margin.
class OtherFieldRenderer : public FieldRendererBase {
public:
    OtherFieldRenderer(
        FieldConfiguration configuration, std::shared_ptr<const OtherFieldConstants> constants);
    ~OtherFieldRenderer() override;

    // (L + 20, W + 20) metres.
    QSizeF getTotalFieldDimensions() const override;
    // The 10 m margin: (200, 200) px.
    QPointF getPlayableAreaPixelOffset() const override { return { 200.0, 200.0 }; }
    void drawFieldMarkings(QPainter& canvas, QSizeF size) const override;

    // Paints `text` at `anchor`: vertically centred on it without `below`, above it when `below`
    // is false and hanging below it when true; horizontally centred without `left`, ending at it
    // when `left` is true and starting at it when false.
    static void drawLabel(QPainter& canvas, const QString& text, const QFont& font,
        const QColor& color, QPointF anchor, std::optional<bool> below = std::nullopt,
        std::optional<bool> left = std::nullopt);

private:
    std::shared_ptr<const OtherFieldConstants> m_constants; // held, not consulted
};

} // namespace velmora
