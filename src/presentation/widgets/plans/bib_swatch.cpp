/*
 * Paints a fixed-size rounded square in the given colour, reading the outline colour from the
 * current theme at each paint.
 */
#include "presentation/widgets/plans/bib_swatch.h"

#include "presentation/theme/theme_host.h"

#include <QPainter>

namespace velmora {

BibSwatch::BibSwatch(const Color& color, int size, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_size(size)
{
    setFixedSize(size, size);
}

void BibSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromRgba(QRgb(uint32_t(m_color.toArgb()))));
    painter.setPen(QPen(currentTheme().scheme.outline, 1));
    const double radius = m_size / 4.0;
    // The half-pixel inset keeps the 1-pixel stroke, centred on its path, inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace velmora
