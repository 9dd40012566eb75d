#pragma once

#include <QTransform>

class QPainter;

namespace velmora {

// The painter's transform onto its device's pixels as a painter whose transform is reset draws
// them. A painter redirected into a larger device (a child widget painting into its window's
// backing store) keeps its place there apart from this: pixels made with it and drawn under a
// reset transform land where the painter itself would draw.
QTransform devicePixelTransform(const QPainter& painter);

} // namespace velmora
