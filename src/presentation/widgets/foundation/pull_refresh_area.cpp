#include "presentation/widgets/foundation/pull_refresh_area.h"

#include "presentation/widgets/foundation/pull_refresh_indicator.h"
#include "presentation/widgets/wheel_delta.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace velmora {

namespace {

// The modal route (its barrier) that `widget` lies in, or null for a page.
const QWidget* barrierOf(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (widget->objectName() == QLatin1String("ModalBarrier"))
            return widget;
    return nullptr;
}

// Takes F5 from the keys the application delivers, for one view. Not a window shortcut: those
// wait for the window manager to make the window active, while a key that reaches a widget of
// the view's window is the user's wherever the focus lies.
class RefreshKey final : public QObject {
public:
    RefreshKey(QWidget& view, std::function<void()> refresh)
        : QObject(&view)
        , m_view(&view)
        , m_refresh(std::move(refresh))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F5 || key->modifiers() != Qt::NoModifier || key->isAutoRepeat())
            return false;
        const auto* receiver = qobject_cast<const QWidget*>(watched);
        if (!receiver || !m_view->isVisible() || receiver->window() != m_view->window()
            || coveredByAnotherRoute())
            return false;
        m_refresh();
        return true;
    }

private:
    // A modal route open over the page (every barrier lies above the pages, the latest on top)
    // that does not hold the view.
    bool coveredByAnotherRoute() const
    {
        const QWidget* own = barrierOf(m_view);
        for (const QWidget* barrier :
            m_view->window()->findChildren<QWidget*>(QStringLiteral("ModalBarrier")))
            if (barrier != own && barrier->isVisible() && !barrier->isAncestorOf(own))
                return true;
        return false;
    }

    QWidget* m_view;
    std::function<void()> m_refresh;
};

} // namespace

void addRefreshKey(QWidget& view, std::function<void()> refresh)
{
    new RefreshKey(view, std::move(refresh));
}

PullRefreshWatch::PullRefreshWatch(QAbstractScrollArea& area, Refresh refresh)
    : QObject(&area)
    , m_area(&area)
    , m_areaObject(&area)
    , m_viewport(area.viewport())
    , m_refresh(std::move(refresh))
    , m_indicator(new PullRefreshIndicator(&area))
{
    area.viewport()->installEventFilter(this);
    area.installEventFilter(this);
    addRefreshKey(area, [this] { startRefresh(); });
}

bool PullRefreshWatch::atTop() const
{
    const QScrollBar* bar = m_area->verticalScrollBar();
    return bar->value() == bar->minimum();
}

PullRefreshWatch::~PullRefreshWatch() = default;

bool PullRefreshWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_areaObject && event->type() == QEvent::Resize) {
        m_indicator->placeIn(m_area->rect());
        return false;
    }
    if (watched != m_viewport)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        m_dragFrom.reset();
        if (press->button() == Qt::LeftButton && atTop())
            m_dragFrom = press->globalPosition().y();
        return false;
    }
    case QEvent::MouseMove: {
        const auto* move = static_cast<QMouseEvent*>(event);
        if (m_dragFrom && (move->buttons() & Qt::LeftButton)
            && move->globalPosition().y() - *m_dragFrom >= kPullDistance) {
            m_dragFrom.reset();
            if (atTop())
                startRefresh();
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        m_dragFrom.reset();
        return false;
    case QEvent::Wheel:
        break;
    default:
        return false;
    }
    const QPointF delta = wheelDelta(*static_cast<QWheelEvent*>(event));
    if (atTop() && delta.y() < 0) {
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

void PullRefreshWatch::startRefresh()
{
    if (*m_running || !m_refresh)
        return;
    *m_running = true;
    m_indicator->placeIn(m_area->rect());
    m_indicator->setRunning(true);
    Task<void> refreshing = m_refresh();
    // The view may be gone when the refresh ends; the flag outlives it.
    const auto running = m_running;
    const QPointer<PullRefreshIndicator> indicator = m_indicator;
    refreshing.then([running, indicator](const Task<void>& done) {
        (void)done.error();
        *running = false;
        if (indicator)
            indicator->setRunning(false);
    });
}

PullRefreshArea::PullRefreshArea(Refresh refresh, QWidget* parent)
    : QScrollArea(parent)
    , m_watch(new PullRefreshWatch(*this, std::move(refresh)))
{
}

PullRefreshArea::~PullRefreshArea() = default;

} // namespace velmora
