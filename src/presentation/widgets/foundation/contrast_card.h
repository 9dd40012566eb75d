#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;
class QWidget;

namespace velmora {

// With high contrast a hand-painted card becomes the theme's card: raised to the theme's card
// elevation and outlined in its card border, its shadow kept inside `rect`. Returns whether it
// painted; without high contrast the caller paints its own look. `outline` stands in for the
// card border (a card that must stand out keeps its own colour). UI thread.
bool paintContrastCard(QPainter& painter, const QRectF& rect, const QColor& fill, double radius,
    std::optional<QColor> outline = {});

// The style sheet rule that outlines a style-sheet card as the theme's cards are with high
// contrast ("border: 1px solid ..."), empty otherwise.
QString cardBorderRule();

// Raises a style-sheet card (one outlined by cardBorderRule) with corners of `radius` to the
// theme's card elevation with high contrast: the theme card's shadow below and beside it, none
// otherwise. Follows the theme from now on; calling it again is harmless. A card that already
// has another graphics effect keeps it. UI thread.
void raiseContrastCard(QWidget* card, double radius = 12);

// How thick a hand-painted divider is drawn: the theme's divider thickness (two with high
// contrast), at least one pixel.
int dividerThickness();

} // namespace velmora
