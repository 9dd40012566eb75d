#include "presentation/widgets/editor/toolbars/editor_icon_button.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QPainter>

namespace velmora {

EditorIconButton::EditorIconButton(char32_t glyph, const QString& tooltip, QWidget* parent)
    : PaintedByParent(parent)
    , m_glyph(glyph)
{
    setToolTip(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(36, 36);
}

void EditorIconButton::setGlyphColor(const QColor& color)
{
    m_color = color;
    refresh();
}

void EditorIconButton::setCornerGlyph(char32_t glyph)
{
    m_cornerGlyph = glyph;
    refresh();
}

void EditorIconButton::paintContent(QPainter& painter, double ratio)
{
    // The app bar is painted with the window on every playback step.
    const bool hovered = underMouse() && isEnabled();
    m_drawing.paint(painter, size(), ratio,
        lookKey(m_glyph, m_cornerGlyph, m_color.isValid(), m_color, isEnabled(), hovered),
        [this, hovered](QPainter& picture) { paintButton(picture, hovered); });
}

void EditorIconButton::paintButton(QPainter& painter, bool hovered)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = currentTheme();
    QColor color = m_color.isValid() ? m_color : theme.scheme.onSurface;
    if (!isEnabled())
        color.setAlphaF(0.38);
    if (hovered) {
        QColor hover = theme.scheme.onSurface;
        hover.setAlphaF(0.08);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
    paintIcon(painter, QRectF(rect()), m_glyph, color, 20);
    if (m_cornerGlyph) {
        // The 20 px icon sits centred; the corner glyph reaches 2 px past its lower right.
        const QPointF iconEnd = QRectF(rect()).center() + QPointF(10, 10);
        const QRectF corner(iconEnd.x() - 10, iconEnd.y() - 10, 12, 12);
        // A thin gap is cut around it first, or it merges with the icon's own corner arrow.
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        for (const QPointF step : { QPointF(-1.5, 0), QPointF(1.5, 0), QPointF(0, -1.5),
                 QPointF(0, 1.5), QPointF(-1, -1), QPointF(1, -1), QPointF(-1, 1), QPointF(1, 1) })
            paintIcon(painter, corner.translated(step), m_cornerGlyph, Qt::black, 12);
        painter.restore();
        paintIcon(painter, corner, m_cornerGlyph, color, 12);
    }
}

} // namespace velmora
