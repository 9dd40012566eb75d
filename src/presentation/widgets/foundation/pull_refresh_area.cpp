#include "presentation/widgets/foundation/pull_refresh_area.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/wheel_delta.h"

#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace velmora {

PullRefreshWatch::PullRefreshWatch(QAbstractScrollArea& area, Refresh refresh)
    : QObject(&area)
    , m_area(&area)
    , m_areaObject(&area)
    , m_viewport(area.viewport())
    , m_refresh(std::move(refresh))
    , m_indicator(new QFrame(&area))
{
    m_indicator->setObjectName(QStringLiteral("pullRefreshIndicator"));
    m_indicator->setFixedHeight(3);
    m_indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_indicator->setStyleSheet(
        QStringLiteral("background: %1;").arg(currentTheme().scheme.primary.name()));
    m_indicator->hide();
    area.viewport()->installEventFilter(this);
    area.installEventFilter(this);
    followWindow();
}

PullRefreshWatch::~PullRefreshWatch() = default;

bool PullRefreshWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_areaObject) {
        if (event->type() == QEvent::Resize)
            m_indicator->setGeometry(0, 0, m_area->width(), m_indicator->height());
        else if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
            followWindow();
        return false;
    }
    if (watched != m_viewport && watched == m_window.data()) {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F5 || key->modifiers() != Qt::NoModifier || !m_area->isVisible())
            return false;
        key->accept();
        if (!key->isAutoRepeat())
            startRefresh();
        return true;
    }
    if (watched != m_viewport)
        return false;
    if (event->type() == QEvent::Wheel)
        return pullWithWheel(event);
    return pullWithDrag(event);
}

bool PullRefreshWatch::pullWithWheel(QEvent* event)
{
    const QPointF delta = wheelDelta(*static_cast<QWheelEvent*>(event));
    const QScrollBar* bar = m_area->verticalScrollBar();
    if (bar->value() == bar->minimum() && delta.y() < 0) {
        m_pulled -= delta.y();
        if (m_pulled >= kPullDistance) {
            m_pulled = 0;
            startRefresh();
        }
        event->accept();
        return true;
    }
    m_pulled = 0;
    return false;
}

bool PullRefreshWatch::pullWithDrag(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove
        && type != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QScrollBar* bar = m_area->verticalScrollBar();
    if (type == QEvent::MouseButtonPress) {
        // Only a drag that starts at the top pulls; one below it is the content's own.
        if (mouse->button() == Qt::LeftButton && bar->value() == bar->minimum())
            m_dragFrom = mouse->globalPosition().y();
        else
            m_dragFrom.reset();
        return false;
    }
    if (type == QEvent::MouseButtonRelease || !(mouse->buttons() & Qt::LeftButton) || !m_dragFrom) {
        m_dragFrom.reset();
        return false;
    }
    if (mouse->globalPosition().y() - *m_dragFrom < kPullDistance)
        return false;
    m_dragFrom.reset();
    startRefresh();
    return true;
}

void PullRefreshWatch::followWindow()
{
    QWidget* window = m_area->window();
    if (window == m_window.data())
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window && window != m_area)
        window->installEventFilter(this);
}

void PullRefreshWatch::startRefresh()
{
    if (*m_running || !m_refresh)
        return;
    *m_running = true;
    m_indicator->setGeometry(0, 0, m_area->width(), m_indicator->height());
    m_indicator->show();
    m_indicator->raise();
    Task<void> refreshing = m_refresh();
    // The view may be gone when the refresh ends; the flag outlives it.
    const auto running = m_running;
    const QPointer<QFrame> indicator = m_indicator;
    refreshing.then([running, indicator](const Task<void>& done) {
        (void)done.error();
        *running = false;
        if (indicator)
            indicator->hide();
    });
}

PullRefreshArea::PullRefreshArea(Refresh refresh, QWidget* parent)
    : QScrollArea(parent)
    , m_watch(new PullRefreshWatch(*this, std::move(refresh)))
{
}

PullRefreshArea::~PullRefreshArea() = default;

} // namespace velmora
