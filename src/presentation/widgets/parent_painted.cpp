#include "presentation/widgets/parent_painted.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QResizeEvent>

namespace velmora {

ParentPainted::ParentPainted(QWidget* parent)
    : QWidget(parent)
{
    // Kept off through a change of parent: the parent paints the drawing.
    setUpdatesEnabled(false);
}

void ParentPainted::refresh()
{
    parent_painted_internal::refresh(*this);
}

namespace parent_painted_internal {

bool changesLook(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::EnabledChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ActivationChange:
    case QEvent::ContentsRectChange:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ParentAboutToChange:
    case QEvent::ParentChange:
        return true;
    case QEvent::MouseMove:
        // A press dragged off the button or back onto it.
        return static_cast<const QMouseEvent&>(event).buttons() != Qt::NoButton;
    default:
        return false;
    }
}

namespace {

// Has the nearest ancestor that paints itself paint `area` (the parent's coordinates) again: a
// parent-painted child may hold children it paints.
void updateInParent(const QWidget& child, QRect area)
{
    QWidget* painter = child.parentWidget();
    while (painter && !painter->updatesEnabled() && painter->parentWidget()) {
        area.translate(painter->pos());
        painter = painter->parentWidget();
    }
    if (painter)
        painter->update(area);
}

} // namespace

void refresh(QWidget& child)
{
    updateInParent(child, child.geometry());
}

void refreshAfter(QWidget& child, const QEvent& event)
{
    QRect left;
    if (event.type() == QEvent::Move)
        left = QRect(static_cast<const QMoveEvent&>(event).oldPos(), child.size());
    else if (event.type() == QEvent::Resize)
        left = QRect(child.pos(), static_cast<const QResizeEvent&>(event).oldSize());
    updateInParent(child, child.geometry() | left);
}

void followButton(QAbstractButton& button)
{
    const auto again = [&button] { refresh(button); };
    QObject::connect(&button, &QAbstractButton::pressed, &button, again);
    QObject::connect(&button, &QAbstractButton::released, &button, again);
    QObject::connect(&button, &QAbstractButton::toggled, &button, again);
}

} // namespace parent_painted_internal

void paintParentPainted(const QWidget& parent, QPainter& painter, const QRect& area)
{
    const double ratio = parent.devicePixelRatioF();
    for (QObject* object : parent.children()) {
        if (!object->isWidgetType())
            continue;
        auto* child = static_cast<QWidget*>(object);
        // Children painted by their parent have their own updates off: the others are passed
        // over without a look at their type.
        if (child->isHidden() || child->updatesEnabled() || !area.intersects(child->geometry()))
            continue;
        auto* content = dynamic_cast<ParentPaintedContent*>(object);
        if (!content)
            continue;
        const QPoint at = child->pos();
        painter.translate(at);
        content->paintContent(painter, ratio);
        painter.translate(-at);
    }
}

void ChildPaintingWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    paintParentPainted(*this, painter, event->rect());
}

} // namespace velmora
