#include "presentation/widgets/editor/rail/panel_tones.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace velmora {

QColor panelFill(const AppTheme& theme)
{
    return theme.scheme.surfaceContainer.isValid() ? theme.scheme.surfaceContainer
                                                   : theme.scheme.surface;
}

void paintPanelShadow(QPainter& painter, const QRectF& rect, double radius, double blur)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    const int steps = 4;
    for (int i = steps; i >= 1; --i) {
        const double grow = blur * i / steps;
        painter.setBrush(QColor(0, 0, 0, 10));
        painter.drawRoundedRect(rect.adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2),
            radius + grow / 2, radius + grow / 2);
    }
    painter.restore();
}

void paintAccentRule(QPainter& painter, const QRectF& rect, const QColor& accent)
{
    const bool across = rect.width() >= rect.height();
    QLinearGradient gradient(rect.topLeft(), across ? rect.topRight() : rect.bottomLeft());
    gradient.setColorAt(0, Qt::transparent);
    gradient.setColorAt(0.5, withAlpha(accent, 0.3));
    gradient.setColorAt(1, Qt::transparent);
    painter.fillRect(rect, gradient);
}

void paintEraserIcon(QPainter& painter, const QRectF& square, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = square.width();
    painter.translate(square.center());
    QPen pen(color, std::max(1.5, s / 12));
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.save();
    painter.rotate(-45);
    const QRectF body(-s * 0.38, -s * 0.2, s * 0.76, s * 0.4);
    painter.drawRoundedRect(body, s * 0.06, s * 0.06);
    painter.drawLine(QPointF(-s * 0.08, -s * 0.2), QPointF(-s * 0.08, s * 0.2));
    painter.restore();
    painter.drawLine(QPointF(-s * 0.1, s * 0.4), QPointF(s * 0.42, s * 0.4));
    painter.restore();
}

} // namespace velmora
