#pragma once

#include "domain/editor/text_block.h"

#include "data/models/position.h"

#include <QSizeF>
#include <QString>

#include <cstdint>

class QPainter;

namespace velmora::LabelPainter {

// A text annotation: the text's top-left corner at the anchor, upright on screen, on a plate
// chosen against the ink, with a soft shadow. `scale` is the play's object scale.
void renderText(QPainter& canvas, QSizeF canvasSize, int64_t ink, const Position& anchor,
    const QString& text, double scale, double viewRotation);
// A zone's label centred in its box, upright on screen; a view turned by about a quarter lays
// the text out against the box's height.
void renderCenteredLabel(QPainter& canvas, const QString& text, int64_t ink, double boxHeight,
    double boxWidth, double centerX, double centerY, double scale, double viewRotation);
// Starts at min(H / 4, 24) x scale and shrinks by a tenth, not below 8, until the text is at
// most half the box high.
TextBlockPtr layoutCenteredLabel(
    const QString& text, int64_t ink, double boxHeight, double scale, double boxWidth);
// The font size layoutCenteredLabel settled on for the last layout (for tests and the editor's
// previews).
double centeredLabelFontSize(
    const QString& text, int64_t ink, double boxHeight, double scale, double boxWidth);

} // namespace velmora::LabelPainter
