/*
 * Turns a left press and release inside the row into one callback.
 */
#include "presentation/widgets/foundation/tap_row.h"

#include <QMouseEvent>

namespace velmora {

TapRow::TapRow(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
}

void TapRow::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press brings the release here too; other buttons pass on to the parent.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void TapRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && m_onTap)
        m_onTap();
}

} // namespace velmora
