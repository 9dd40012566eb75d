/*
 * Projects normalised field positions onto the canvas view and back. toCanvas() centres, rotates,
 * scales and then pans; toField() undoes these steps in reverse order. Equality and hash read the
 * same eight numbers, so a projection can serve as a key.
 */
#include "domain/editor/field_projection.h"

#include <cmath>
#include <functional>

namespace velmora {

bool FieldProjection::isUsable() const
{
    // Comparisons with NaN are false, so a NaN side fails as well; isfinite also rules out an
    // infinite scale.
    return std::isfinite(scale) && scale > 0 && viewportSize.width() > 0
        && viewportSize.height() > 0 && fieldSize.width() > 0 && fieldSize.height() > 0;
}

QPointF FieldProjection::toCanvas(const Position& position) const
{
    const double w = fieldSize.width();
    const double h = fieldSize.height();
    // Measured from the field centre, so that the rotation turns about it: x = 0.5 gives 0, and x
    // = 1 on a field 400 wide gives 200.
    const double a = position.x() * w - w / 2;
    const double b = position.y() * h - h / 2;
    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    const double u = (a * c - b * s) * scale;
    const double v = (a * s + b * c) * scale;
    return QPointF(u + panOffset.x() + viewportSize.width() / 2,
        v + panOffset.y() + viewportSize.height() / 2);
}

std::optional<Position> FieldProjection::toField(QPointF point) const
{
    // Must come before the divisions by scale and by the field's sides below.
    if (!isUsable())
        return std::nullopt;
    const double u = (point.x() - viewportSize.width() / 2 - panOffset.x()) / scale;
    const double v = (point.y() - viewportSize.height() / 2 - panOffset.y()) / scale;
    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    // The transposed rotation, which is the inverse of the one in toCanvas().
    const double a = u * c + v * s;
    const double b = -u * s + v * c;
    const double w = fieldSize.width();
    const double h = fieldSize.height();
    return Position((a + w / 2) / w, (b + h / 2) / h);
}

bool operator==(const FieldProjection& a, const FieldProjection& b)
{
    // Compared number by number because Qt's own == for QSizeF and QPointF is fuzzy and would
    // treat nearly equal views as the same.
    return a.viewportSize.width() == b.viewportSize.width()
        && a.viewportSize.height() == b.viewportSize.height()
        && a.fieldSize.width() == b.fieldSize.width()
        && a.fieldSize.height() == b.fieldSize.height() && a.scale == b.scale
        && a.panOffset.x() == b.panOffset.x() && a.panOffset.y() == b.panOffset.y()
        && a.rotation == b.rotation;
}

std::size_t FieldProjection::hash() const
{
    std::size_t seed = 5;
    // A field added to operator== can be added here too; one that equality ignores must stay out,
    // or equal projections would hash differently.
    for (double v : { viewportSize.width(), viewportSize.height(), fieldSize.width(),
             fieldSize.height(), scale, panOffset.x(), panOffset.y(), rotation })
        seed ^= std::hash<double> {}(v) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
}

} // namespace velmora
