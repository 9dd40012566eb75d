/*
 * Fills an area with a veil colour, cuts a rounded hole into it and, when asked, strokes the
 * hole's edge. Both painters share one routine and differ just in the hole they pass it.
 */
#include "presentation/widgets/tutorial/spotlight_painter.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace velmora {

namespace {

void paintVeil(QPainter& painter, QSizeF size, const QRectF& hole, const QColor& veil,
    const std::optional<QColor>& outline)
{
    // The veil goes to a layer of its own so that clearing the hole leaves what lies below the
    // overlay untouched.
    QImage layer(size.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the layer itself is drawn below.
        QPainter veilPainter(&layer);
        veilPainter.setRenderHint(QPainter::Antialiasing);
        veilPainter.fillRect(QRectF(QPointF(0, 0), size), veil);
        // Clear mode zeroes the alpha under the path whatever colour fillPath gets, and
        // antialiasing keeps the rounded edge smooth.
        veilPainter.setCompositionMode(QPainter::CompositionMode_Clear);
        QPainterPath path;
        path.addRoundedRect(hole, SpotlightPainter::cornerRadius, SpotlightPainter::cornerRadius);
        veilPainter.fillPath(path, Qt::transparent);
    }
    painter.drawImage(QPointF(0, 0), layer);
    if (outline) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(*outline, 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(
            hole, SpotlightPainter::cornerRadius, SpotlightPainter::cornerRadius);
        painter.restore();
    }
}

} // namespace

void SpotlightPainter::paint(QPainter& painter, QSizeF size) const
{
    paintVeil(painter, size, rect, veilColor, outlineColor);
}

void TutorialCutoutPainter::paint(QPainter& painter, QSizeF size) const
{
    // A target of 100 x 40 at (10, 10) gives a hole of 108 x 48 at (6, 6); the corner radius stays
    // the same.
    paintVeil(
        painter, size, targetRect.adjusted(-grow, -grow, grow, grow), veilColor, outlineColor);
}

} // namespace velmora
