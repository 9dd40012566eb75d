#include "presentation/widgets/foundation/dashed_border.h"

#include "presentation/painting/dash_walker.h"

#include <QPainter>
#include <QVBoxLayout>

namespace velmora {

DashedBorder::DashedBorder(QWidget* child, QColor color, double radius, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_color(std::move(color))
    , m_radius(radius)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

void DashedBorder::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void DashedBorder::setRadius(double radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    update();
}

QPainterPath DashedBorder::dashes(const QSizeF& size, double radius)
{
    const QRectF outline(0.5, 0.5, size.width() - 1, size.height() - 1);
    if (outline.width() <= 0 || outline.height() <= 0)
        return {};
    QPainterPath path;
    path.addRoundedRect(outline, radius, radius);
    return DashWalker::dashedContours(path, { 5.0, 4.0 });
}

void DashedBorder::paintEvent(QPaintEvent*)
{
    const QPainterPath path = dashes(size(), m_radius);
    if (path.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_color, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

} // namespace velmora
