/*
 * Replaces QLabel's painting with a rounded fill and the text over it, while the label still
 * supplies text, font, alignment and margins.
 */
#include "presentation/widgets/settings/badge_label.h"

#include <QPainter>

#include <algorithm>

namespace velmora {

BadgeLabel::BadgeLabel(const QString& text, const QColor& fill, const QColor& textColour,
    qreal radius, QWidget* parent)
    : QLabel(text, parent)
    , m_fill(fill)
    , m_textColour(textColour)
    , m_radius(radius)
{
    setAlignment(Qt::AlignCenter);
}

void BadgeLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    // Held to half the shorter side: radius 8 on a badge 12 high becomes 6.
    const qreal radius = std::min({ m_radius, width() / 2.0, height() / 2.0 });
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    if (text().isEmpty())
        return;
    painter.setPen(m_textColour);
    painter.setFont(font());
    // The margins narrow only the text's area; the fill covers the whole widget.
    painter.drawText(contentsRect(), int(alignment()), text());
}

} // namespace velmora
