#include "presentation/widgets/parent_painted.h"

#include <QPaintEvent>
#include <QPainter>

namespace velmora {

ParentPainted::ParentPainted(QWidget* parent)
    : QWidget(parent)
{
    // Kept off through a change of parent: the parent paints the drawing.
    setUpdatesEnabled(false);
}

void ParentPainted::refresh()
{
    if (parentWidget())
        parentWidget()->update(geometry());
}

void paintParentPainted(const QWidget& parent, QPainter& painter, const QRect& area)
{
    const double ratio = parent.devicePixelRatioF();
    for (QObject* object : parent.children()) {
        auto* child = dynamic_cast<ParentPainted*>(object);
        if (!child || child->isHidden() || !area.intersects(child->geometry()))
            continue;
        const QPoint at = child->pos();
        painter.translate(at);
        child->paintContent(painter, ratio);
        painter.translate(-at);
    }
}

void ChildPaintingWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    paintParentPainted(*this, painter, event->rect());
}

} // namespace velmora
