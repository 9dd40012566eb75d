#include "presentation/widgets/foundation/pull_refresh_area.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/wheel_delta.h"

#include <QFrame>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace velmora {

PullRefreshArea::PullRefreshArea(Refresh refresh, QWidget* parent)
    : QScrollArea(parent)
    , m_refresh(std::move(refresh))
    , m_indicator(new QFrame(this))
{
    m_indicator->setObjectName(QStringLiteral("pullRefreshIndicator"));
    m_indicator->setFixedHeight(3);
    m_indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_indicator->setStyleSheet(
        QStringLiteral("background: %1;").arg(currentTheme().scheme.primary.name()));
    m_indicator->hide();
}

PullRefreshArea::~PullRefreshArea() = default;

bool PullRefreshArea::isRefreshing() const
{
    return *m_running;
}

void PullRefreshArea::wheelEvent(QWheelEvent* event)
{
    const QPointF delta = wheelDelta(*event);
    if (verticalScrollBar()->value() == verticalScrollBar()->minimum() && delta.y() < 0) {
        m_pulled -= delta.y();
        if (m_pulled >= kPullDistance) {
            m_pulled = 0;
            startRefresh();
        }
        event->accept();
        return;
    }
    m_pulled = 0;
    QScrollArea::wheelEvent(event);
}

void PullRefreshArea::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    m_indicator->setGeometry(0, 0, width(), m_indicator->height());
}

void PullRefreshArea::startRefresh()
{
    if (*m_running || !m_refresh)
        return;
    *m_running = true;
    m_indicator->setGeometry(0, 0, width(), m_indicator->height());
    m_indicator->show();
    m_indicator->raise();
    Task<void> refreshing = m_refresh();
    // The area may be gone when the refresh ends; the flag outlives it.
    const auto running = m_running;
    const QPointer<QFrame> indicator = m_indicator;
    refreshing.then([running, indicator](const Task<void>& done) {
        (void)done.error();
        *running = false;
        if (indicator)
            indicator->hide();
    });
}

} // namespace velmora
