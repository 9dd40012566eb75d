#pragma once

#include <QColor>
#include <QSizeF>

class QPainter;

namespace velmora {

// The hero's decoration: two field lines, a curved run with its arrowhead and four players, in
// `color` at low opacity, placed by fractions of `size`. Nothing for an empty size. QtGui only.
void paintPlayMotif(QPainter& painter, const QSizeF& size, const QColor& color);

} // namespace velmora
