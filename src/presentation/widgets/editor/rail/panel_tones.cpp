#include "presentation/widgets/editor/rail/panel_tones.h"

#include "presentation/painting/blur_cache.h"

#include <QLinearGradient>
#include <QPainterPath>

#include <algorithm>

namespace velmora {

QColor panelFill(const AppTheme& theme)
{
    return theme.scheme.surfaceContainer.isValid() ? theme.scheme.surfaceContainer
                                                   : theme.scheme.surface;
}

void paintPanelShadow(
    QPainter& painter, const QRectF& rect, double radius, const std::vector<EditorShadow>& shadows)
{
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    paintPanelShadow(painter, shape, shadows);
}

void paintPanelShadow(
    QPainter& painter, const QPainterPath& shape, const std::vector<EditorShadow>& shadows)
{
    for (const EditorShadow& shadow : shadows) {
        // A blur radius is two standard deviations, as the toolkit's shadows take it.
        BlurCache::instance().fill(
            painter, shape.translated(shadow.offset), shadow.color, shadow.blurRadius / 2);
    }
}

std::vector<EditorShadow> elevationShadow(double elevation)
{
    if (elevation <= 0)
        return {};
    return {
        EditorShadow { QColor(0, 0, 0, 51), QPointF(0, elevation / 2), elevation },
        EditorShadow { QColor(0, 0, 0, 31), QPointF(0, elevation / 4), elevation * 1.5 },
    };
}

QMarginsF shadowReach(const std::vector<EditorShadow>& shadows)
{
    QMarginsF reach;
    for (const EditorShadow& shadow : shadows) {
        const double blur = shadow.blurRadius;
        reach.setLeft(std::max(reach.left(), blur - shadow.offset.x()));
        reach.setRight(std::max(reach.right(), blur + shadow.offset.x()));
        reach.setTop(std::max(reach.top(), blur - shadow.offset.y()));
        reach.setBottom(std::max(reach.bottom(), blur + shadow.offset.y()));
    }
    return reach;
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
