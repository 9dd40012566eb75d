#pragma once

#include <QPolygonF>

#include <cstddef>

class QColor;
class QPainter;

namespace velmora {

// Draws `codePoint` of the icon font at `pixelSize` (at least 1, fractions kept) in `ink`, its
// advance box centred on the origin. The font and its measures are kept per code point and whole
// size (a fractional size scales the nearest one): making them costs far more than drawing the
// glyph, and a frame draws the same few sizes many times over. UI thread only, like the painters.
void drawCentredIconGlyph(
    QPainter& canvas, char32_t codePoint, double pixelSize, const QColor& ink);

// The convex hull of the glyph drawCentredIconGlyph draws (pixels about the origin, before the
// painter's transform; hinting and antialiasing aside): how far it reaches at any turn.
// Measured once per code point and size, with the faces drawing keeps.
QPolygonF centredIconGlyphHull(char32_t codePoint, double pixelSize);

// How many code point and size pairs are kept; the least recently drawn go first.
inline constexpr std::size_t iconGlyphFaceCapacity = 64;
std::size_t iconGlyphFaceCount();

} // namespace velmora
