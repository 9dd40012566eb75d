#include "presentation/widgets/foundation/pull_refresh_area.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/wheel_delta.h"

#include <QApplication>
#include <QFrame>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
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

} // namespace

void addRefreshKey(QWidget& view, std::function<void()> refresh)
{
    auto* key
        = new QShortcut(QKeySequence(Qt::Key_F5), &view, nullptr, nullptr, Qt::WindowShortcut);
    const QPointer<QWidget> watched = &view;
    const auto reload = [watched, refresh = std::move(refresh)] {
        if (!watched)
            return;
        const QWidget* focus = QApplication::focusWidget();
        if (focus && focus->window() == watched->window() && barrierOf(focus) != barrierOf(watched))
            return;
        refresh();
    };
    QObject::connect(key, &QShortcut::activated, &view, reload);
    // Two views on one page share the key: each press reaches one of them.
    QObject::connect(key, &QShortcut::activatedAmbiguously, &view, reload);
}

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
        m_indicator->setGeometry(0, 0, m_area->width(), m_indicator->height());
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
