#pragma once

#include <QRectF>

class QPainter;
class QScrollArea;

namespace velmora {

// The ground of the homes' cards: a rounded surface (20 px) with a soft shadow and a thin
// outline, filling `area` less a pixel of room for the shadow.
void paintHomeCard(QPainter& painter, const QRectF& area);

// A frameless scroll area for one row of cards `height` high, moved by dragging or the wheel,
// its scroll bars off and its viewport see-through.
QScrollArea* cardRowScrollArea(int height);

} // namespace velmora
