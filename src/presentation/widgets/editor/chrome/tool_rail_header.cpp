/*
 * Draws the tool rail's header strip and passes pointer events on to the callbacks carried in its
 * fields. The header does not set its own hover or expansion: entering it only calls
 * onHoverChanged, and the look changes when the owner answers with setFields. The constructor and
 * setFields both run applyFields, which derives the tooltip and the accessible name from the
 * fields. Painting goes through paintContent, which gives the kept drawing a key of the field
 * values and paintHeader as the routine that draws them.
 */
#include "presentation/widgets/editor/chrome/tool_rail_header.h"

#include "presentation/widgets/editor/chrome/chrome_accessibility.h"
#include "presentation/widgets/editor/chrome/editor_chrome.h"
#include "presentation/widgets/foundation/icon_label.h"

#include "presentation/theme/theme_host.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace velmora {

ToolRailHeader::ToolRailHeader(Fields fields, QWidget* parent)
    : PaintedByParent(parent)
    , m_fields(std::move(fields))
{
    installEditorChromeAccessibility();
    setObjectName(QStringLiteral("editor:toolRail:header"));
    setFixedHeight(40);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    applyFields();
}

void ToolRailHeader::setFields(Fields fields)
{
    m_fields = std::move(fields);
    applyFields();
    refresh();
}

QString ToolRailHeader::tooltipText() const
{
    return m_fields.tooltip + QStringLiteral(" (") + m_fields.shortcutLabel + QLatin1Char(')');
}

void ToolRailHeader::applyFields()
{
    setToolTip(tooltipText());
    // Announced once, as a button with the tooltip as its name.
    setAccessibleName(m_fields.tooltip);
    setAccessibleDescription(QString());
}

void ToolRailHeader::paintContent(QPainter& target, double ratio)
{
    // The rail is painted with the window on every playback step.
    const QMargins& in = m_fields.insets;
    // The key carries every field that paintHeader reads. A field that starts to affect the
    // picture has to join it, since the key is what tells one look from another.
    m_drawing.paint(target, size(), ratio,
        lookKey(m_fields.isExpanded, m_fields.isHovered, m_fields.title, m_fields.titleFontSize,
            in.left(), in.top(), in.right(), in.bottom()),
        [this](QPainter& painter) { paintHeader(painter); });
}

void ToolRailHeader::paintHeader(QPainter& painter)
{
    const AppTheme& theme = currentTheme();
    const QColor accent = EditorChrome::editorPanelAccent(theme);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face(0, 0, width(), 39);
    if (m_fields.isHovered) {
        QColor hover = theme.scheme.onSurface;
        hover.setAlphaF(0.08f);
        QPainterPath shape;
        // Only the top-right corner is rounded (radius 16).
        shape.moveTo(face.topLeft());
        shape.lineTo(face.right() - 16, face.top());
        // The arc runs on a 32 px square in the corner, from its top (90 degrees) clockwise to its
        // right side, so it ends 16 px below the top edge and the next line goes straight down.
        shape.arcTo(QRectF(face.right() - 32, face.top(), 32, 32), 90, -90);
        shape.lineTo(face.bottomRight());
        shape.lineTo(face.bottomLeft());
        shape.closeSubpath();
        painter.fillPath(shape, hover);
    }
    const QRectF inner = face.marginsRemoved(QMarginsF(m_fields.insets));
    const char32_t glyph = m_fields.isExpanded ? expandedGlyph : collapsedGlyph;
    if (m_fields.isExpanded) {
        // The icon is flush with the right inset and the title gets the rest: at a width of 200
        // with no insets the icon spans 180 to 200 and the title 0 to 180.
        const QRectF icon(inner.right() - 20, inner.center().y() - 10, 20, 20);
        QFont font = theme.texts.labelLarge.font();
        // A pixel size has to be positive, so a font size of 0.4, which rounds to 0, becomes 1.
        font.setPixelSize(std::max(1, int(std::lround(m_fields.titleFontSize))));
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(theme.scheme.onSurface);
        const QRectF titleRect(
            inner.left(), inner.top(), icon.left() - inner.left(), inner.height());
        // Insets wider than the header make the title's width negative; it is then elided to a
        // width of 0.
        const QString title = QFontMetricsF(font).elidedText(
            m_fields.title, Qt::ElideRight, std::max(0.0, titleRect.width()));
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
        paintIcon(painter, icon, glyph, accent, 20);
    } else {
        paintIcon(painter, inner, glyph, accent, 20);
    }
    QColor line = accent;
    line.setAlphaF(0.25f);
    painter.fillRect(QRectF(0, 39, width(), 1), line);
}

void ToolRailHeader::enterEvent(QEnterEvent*)
{
    if (m_fields.onHoverChanged)
        m_fields.onHoverChanged(true);
}

void ToolRailHeader::leaveEvent(QEvent*)
{
    if (m_fields.onHoverChanged)
        m_fields.onHoverChanged(false);
}

void ToolRailHeader::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press keeps it from going on to the parent and brings the matching release to
    // this widget.
    event->accept();
}

void ToolRailHeader::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the header cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && m_fields.onTap)
        m_fields.onTap();
}

} // namespace velmora
