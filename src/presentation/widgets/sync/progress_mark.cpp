#include "presentation/widgets/sync/progress_mark.h"

#include "presentation/theme/theme_host.h"

#include <QPainter>

namespace velmora {

ProgressMark::ProgressMark(int diameter, QWidget* parent)
    : QWidget(parent)
    , m_diameter(diameter)
{
    setMinimumSize(diameter + 4, diameter + 4);
    m_listener = m_turn.addListener([this] { update(); });
}

void ProgressMark::setRunning(bool running)
{
    if (running && !m_turn.isAnimating())
        m_turn.repeat();
    else if (!running)
        m_turn.stop();
}

void ProgressMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(
        currentTheme().scheme.primary, std::max(2, m_diameter / 9), Qt::SolidLine, Qt::RoundCap));
    const double radius = m_diameter / 2.0;
    const QRectF arc(width() / 2.0 - radius, height() / 2.0 - radius, m_diameter, m_diameter);
    painter.drawArc(arc, int(-360.0 * 16 * m_turn.value()), 270 * 16);
}

} // namespace velmora
