/*
 * Paints a small rounded shape whose form and colour depend on the plan source. The static
 * shapeRect and colorFor hold the geometry and colour rules, and paintEvent only centres the box
 * and draws what they return. The colour is worked out at each paint, so a repaint picks up the
 * current theme.
 */
#include "presentation/widgets/foundation/plan_source_mark.h"

#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmora {

PlanSourceMark::PlanSourceMark(
    PlanSource source, double size, std::optional<QColor> color, double opacity, QWidget* parent)
    : QWidget(parent)
    , m_source(source)
    , m_size(size)
    , m_color(std::move(color))
    , m_opacity(opacity)
{
    // Mouse events go to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PlanSourceMark::setOpacity(double opacity)
{
    m_opacity = opacity;
    update();
}

QRectF PlanSourceMark::shapeRect(PlanSource source, double size)
{
    const QSizeF shape
        = source == PlanSource::team ? QSizeF(2 * size, 0.72 * size) : QSizeF(size, size);
    // Centres the shape in the box: for size 10, a team shape is 20 by 7.2 at (0, 1.4), any other
    // 10 by 10 at (5, 0).
    return QRectF(QPointF(size - shape.width() / 2, size / 2 - shape.height() / 2), shape);
}

QColor PlanSourceMark::colorFor(PlanSource source, std::optional<QColor> color, double opacity)
{
    const ColorScheme& scheme = currentTheme().scheme;
    QColor chosen;
    if (color) {
        chosen = *color;
    } else if (source == PlanSource::team) {
        const QColor accent = scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
        chosen = Tones::onContainer(accent, scheme.surface, 3.0);
    } else {
        const QColor tinted = scheme.onSurfaceVariant.toHsl();
        // Zero saturation gives a grey of the same lightness and alpha.
        chosen = QColor::fromHslF(tinted.hslHueF(), 0.0, tinted.lightnessF(), tinted.alphaF());
    }
    // Replaces the colour's alpha rather than multiplying it: alpha 0.5 with opacity 0.8 becomes
    // 0.8, while opacity 1.0 keeps 0.5.
    if (opacity != 1.0)
        chosen.setAlphaF(std::clamp(opacity, 0.0, 1.0));
    return chosen;
}

QSize PlanSourceMark::sizeHint() const
{
    return QSize(int(std::ceil(2 * m_size)), int(std::ceil(m_size)));
}

void PlanSourceMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate((width() - 2 * m_size) / 2, (height() - m_size) / 2);
    const QRectF shape = shapeRect(m_source, m_size);
    // Half the height rounds a square into a circle and the wide shape into a pill.
    const double radius = shape.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorFor(m_source, m_color, m_opacity));
    painter.drawRoundedRect(shape, radius, radius);
}

} // namespace velmora
