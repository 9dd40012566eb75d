#pragma once

#include <QRectF>

#include <optional>
#include <utility>

class QColor;
class QPainter;
class QScrollArea;
class QWidget;

namespace velmora {

// The ground of the homes' cards: a rounded surface (20 px) with a soft shadow and a thin
// outline, filling `area` less a pixel of room for the shadow.
void paintHomeCard(QPainter& painter, const QRectF& area);

// A frameless scroll area for one row of cards `height` high, moved by dragging or the wheel,
// its scroll bars off and its viewport see-through.
QScrollArea* cardRowScrollArea(int height);

// `scroll`, a row of cards, with both ends fading into `background` while more lies beyond them;
// the fade holds no layout of its own, so it takes the row's height. The row, its cards as they
// stand then included, scrolls by a mouse drag too. With `shares` the start and end fades are
// those shares of the row's width rather than a fixed depth.
QWidget* fadedCardRow(QScrollArea* scroll, const QColor& background, double outset, QWidget* parent,
    std::optional<std::pair<double, double>> shares = {});

} // namespace velmora
