/*
 * Supplies the fill, shadow and accent-rule drawing for raised panels. Shadows travel as a list of
 * EditorShadow values: elevationShadow builds one from a height, paintPanelShadow draws it and
 * shadowReach measures the room it needs, so drawing and layout agree as long as both get the same
 * list. Nothing is kept here between calls.
 */
#include "presentation/widgets/editor/rail/panel_tones.h"

#include "presentation/painting/blur_cache.h"

#include <QLinearGradient>
#include <QPainterPath>

#include <algorithm>

namespace velmora {

QColor panelFill(const AppTheme& theme)
{
    // A theme may leave surfaceContainer unset, which shows as an invalid QColor; the plain
    // surface colour then stands in.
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
    // Elevation 8 gives a key shadow 4 px down with blur 8, and an ambient one 2 px down with blur
    // 12.
    return {
        EditorShadow { QColor(0, 0, 0, 51), QPointF(0, elevation / 2), elevation },
        EditorShadow { QColor(0, 0, 0, 31), QPointF(0, elevation / 4), elevation * 1.5 },
    };
}

QMarginsF shadowReach(const std::vector<EditorShadow>& shadows)
{
    QMarginsF reach;
    // Each side keeps its largest reach, and a shadow moved down reaches less above and more
    // below. For elevationShadow(8) that makes 12 left and right, 10 on top (12 - 2 beats 8 - 4)
    // and 14 below (12 + 2 beats 8 + 4). The margins start at 0, so no side goes negative.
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
    // A square counts as horizontal.
    const bool across = rect.width() >= rect.height();
    QLinearGradient gradient(rect.topLeft(), across ? rect.topRight() : rect.bottomLeft());
    gradient.setColorAt(0, Qt::transparent);
    gradient.setColorAt(0.5, withAlpha(accent, 0.3));
    gradient.setColorAt(1, Qt::transparent);
    painter.fillRect(rect, gradient);
}

} // namespace velmora
