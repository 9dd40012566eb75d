/*
 * Drops the paint events of a frameless scroll area unless both of its bars are shown, and leaves
 * all other events to QScrollArea.
 */
#include "presentation/widgets/frameless_scroll_area.h"

#include <QEvent>
#include <QScrollBar>

namespace velmora {

FramelessScrollArea::FramelessScrollArea(QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
}

bool FramelessScrollArea::event(QEvent* event)
{
    if (event->type() == QEvent::Paint && frameShape() == QFrame::NoFrame
        && !(horizontalScrollBar()->isVisibleTo(this) && verticalScrollBar()->isVisibleTo(this)))
        return true;
    return QScrollArea::event(event);
}

} // namespace velmora
