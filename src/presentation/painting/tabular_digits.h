#pragma once

#include <QString>

class QFont;
class QPainter;
class QRectF;

namespace velmora::TabularDigits {

// Counters and timers whose figures change in place draw their digits at one advance, so the
// text neither jitters nor resizes its box as it counts. Qt 6.4 cannot ask a font for its
// tabular figures, and the themes' families draw proportional ones: each ASCII digit stands
// centred in a cell as wide as the font's widest digit, every other character keeps its own
// advance (letter spacing included). QtGui only; any thread that may use fonts.

// The cell of one digit in `font`.
double cellWidth(const QFont& font);
// The advance of `text` drawn this way in `font`.
double width(const QFont& font, const QString& text);
// Draws `text` in the painter's font and pen, placed in `rect` by `flags` (Qt::AlignLeft,
// AlignRight or AlignHCenter; AlignTop, AlignBottom or AlignVCenter) on one line.
void draw(QPainter& painter, const QRectF& rect, int flags, const QString& text);

} // namespace velmora::TabularDigits
