/*
 * Derives two read-only results from a finished geometry: its selection rectangle as fractions of
 * the field, and a one-line text with rounded numbers.
 */
#include "domain/editor/object_geometry.h"

#include "core/numbers.h"

namespace velmora {

std::optional<QRectF> ObjectGeometry::selectionCoreBoundsNormalized() const
{
    if (!selection)
        return std::nullopt;
    const std::optional<QRectF> core = selection->coreRect();
    // The negated comparisons also turn away a NaN size, so the divisions below have a positive
    // divisor. On a field 1000 wide, a left edge of 250 becomes 0.25.
    if (!core || !(fieldSize.width() > 0) || !(fieldSize.height() > 0))
        return std::nullopt;
    const double w = fieldSize.width();
    const double h = fieldSize.height();
    return QRectF(
        QPointF(core->left() / w, core->top() / h), QPointF(core->right() / w, core->bottom() / h));
}

QString ObjectGeometry::toString() const
{
    return QStringLiteral("ObjectGeometry(type: %1, position: (%2, %3), scale: %4, zoom: %5, "
                          "selection: %6, handles: %7)")
        .arg(enumText(type), toStringAsFixed(position.x(), 3), toStringAsFixed(position.y(), 3),
            toStringAsFixed(scale, 2), toStringAsFixed(zoom, 2),
            selection ? selection->toString() : QStringLiteral("none"),
            QString::number(handles.size()));
}

} // namespace velmora
