#include "presentation/widgets/video/youtube_player_surface.h"

#include "presentation/routing/navigator.h"

#include "core/async/microtask_queue.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>

namespace velmora {

// The commands reach the backend only while the surface lives.
class YoutubePlayerSurface::Handle final : public YoutubePlayerHandle {
public:
    explicit Handle(YoutubePlayerSurface* surface)
        : m_surface(surface)
    {
    }
    void dispose() { m_surface = nullptr; }
    void seekTo(double seconds) override
    {
        if (m_surface)
            m_surface->backend().seekTo(seconds);
    }
    void cueAt(double seconds) override
    {
        if (m_surface)
            m_surface->backend().cueAt(seconds);
    }
    void play() override
    {
        if (m_surface)
            m_surface->backend().play();
    }
    void pause() override
    {
        if (m_surface)
            m_surface->backend().pause();
    }
    void setRate(double rate) override
    {
        if (m_surface)
            m_surface->backend().setRate(rate);
    }

private:
    YoutubePlayerSurface* m_surface;
};

// Hears every window and every navigator route that shows or hides, anywhere in the
// application, and has the surface look again after the current step.
class YoutubePlayerSurface::RouteWatch final : public QObject {
public:
    explicit RouteWatch(YoutubePlayerSurface* surface)
        : m_surface(surface)
    {
        qApp->installEventFilter(this);
    }
    ~RouteWatch() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide)
            && watched->isWidgetType()) {
            const auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow()
                || dynamic_cast<const routing::Navigator*>(widget->parentWidget()))
                m_surface->scheduleRouteCheck();
        }
        return false;
    }

private:
    YoutubePlayerSurface* m_surface;
};

YoutubePlayerSurface::YoutubePlayerSurface(EmbeddedVideoSource source,
    std::unique_ptr<EmbeddedVideoBackend> backend, Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , m_source(std::move(source))
    , m_backend(std::move(backend))
    , m_callbacks(std::move(callbacks))
    , m_handle(std::make_shared<Handle>(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_backend->setCallbacks({ .loaded =
                                  [this] {
                                      if (m_callbacks.onLoaded)
                                          m_callbacks.onLoaded();
                                  },
        .loadFailed =
            [this](const QString& error) {
                if (m_callbacks.onLoadFailed)
                    m_callbacks.onLoadFailed(error);
            },
        .message =
            [this](const QString& message) {
                const std::optional<YoutubePlayerEvent> event = YoutubePlayerEvent::parse(message);
                if (event && m_callbacks.onEvent)
                    m_callbacks.onEvent(*event);
            },
        .repaint = [this] { update(); } });
    if (QWidget* view = m_backend->nativeView()) {
        view->setParent(this);
        view->show();
    }
    if (m_callbacks.onHandle)
        m_callbacks.onHandle(m_handle);
    m_routeWatch = std::make_unique<RouteWatch>(this);
    load();
    scheduleRouteCheck();
}

YoutubePlayerSurface::~YoutubePlayerSurface()
{
    m_handle->dispose();
    m_routeWatch.reset();
    m_reposition.cancel();
    m_uncover.cancel();
    m_backend->setCallbacks({});
    // The back end owns its native view.
    if (QWidget* view = m_backend->nativeView())
        view->setParent(nullptr);
}

void YoutubePlayerSurface::placeNativeView()
{
    if (QWidget* view = m_backend->nativeView())
        view->setGeometry(QRect(QPoint(0, 0), viewSize()));
}

void YoutubePlayerSurface::load()
{
    m_backend->load(m_source);
}

void YoutubePlayerSurface::setSource(const EmbeddedVideoSource& source)
{
    if (source == m_source)
        return;
    m_source = source;
    load();
}

void YoutubePlayerSurface::setCovered(bool covered)
{
    m_ownerCovers = covered;
    applyCover();
}

void YoutubePlayerSurface::scheduleRouteCheck()
{
    if (m_routeCheckPending)
        return;
    m_routeCheckPending = true;
    scheduleMicrotask([self = QPointer<YoutubePlayerSurface>(this)] {
        if (!self)
            return;
        self->m_routeCheckPending = false;
        self->checkRouteCover();
    });
}

void YoutubePlayerSurface::checkRouteCover()
{
    bool covered = false;
    for (QWidget* at = parentWidget(); at; at = at->parentWidget()) {
        if (const auto* navigator = dynamic_cast<const routing::Navigator*>(at)) {
            covered = navigator->isCovered(this);
            break;
        }
    }
    const QWidget* own = window();
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        if (covered)
            break;
        if (top == own || !top->isVisible() || top->windowModality() == Qt::NonModal)
            continue;
        covered = top->windowModality() == Qt::ApplicationModal
            || (top->parentWidget() && top->parentWidget()->window() == own);
    }
    if (covered == m_routeCovers)
        return;
    m_routeCovers = covered;
    applyCover();
}

void YoutubePlayerSurface::applyCover()
{
    const bool covered = m_ownerCovers || m_routeCovers;
    m_uncover.cancel();
    if (covered) {
        m_covered = true;
        placeNativeView();
        update();
        return;
    }
    if (!m_covered)
        return;
    m_uncover = Scheduler::current().singleShot(Scheduler::Milliseconds(250), [this] {
        m_covered = false;
        placeNativeView();
        update();
    });
}

QSize YoutubePlayerSurface::viewSize() const
{
    return m_covered ? QSize(0, 0) : size();
}

void YoutubePlayerSurface::scheduleRepositioning()
{
    m_reposition.cancel();
    m_repositionTicks = 0;
    m_reposition = Scheduler::current().periodic(
        Scheduler::Milliseconds(40), [this](const TimerHandle& self) {
            ++m_repositionTicks;
            if (m_repositionTicks < 5) {
                ++m_rebuildCount;
                placeNativeView();
                update();
                return;
            }
            self.cancel();
        });
}

void YoutubePlayerSurface::resizeEvent(QResizeEvent*)
{
    placeNativeView();
    scheduleRepositioning();
}

void YoutubePlayerSurface::moveEvent(QMoveEvent*)
{
    scheduleRepositioning();
}

void YoutubePlayerSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QSize view = viewSize();
    if (!view.isEmpty())
        m_backend->paint(painter, QRect(QPoint(0, 0), view));
}

} // namespace velmora
