#include "presentation/widgets/video/youtube_embed_widget.h"

#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/video/youtube_player_surface.h"

#include "domain/neighbours/video_transport.h"
#include "domain/timeline/timeline_controller.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The loading overlay: black with the busy ring in its middle.
class LoadingOverlay final : public QWidget {
public:
    explicit LoadingOverlay(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_StyledBackground);
        setObjectName(QStringLiteral("video_player_loading"));
        setStyleSheet(QStringLiteral("#video_player_loading { background: black; }"));
        auto* centre = new QVBoxLayout(this);
        auto* ring = new BusyRing(28, 3, this);
        ring->setColor(QColor(255, 255, 255, 200));
        centre->addWidget(ring, 0, Qt::AlignCenter);
    }
};

} // namespace

YoutubeEmbedWidget::YoutubeEmbedWidget(
    state::ProviderContainer& container, EmbeddedVideoSource source, bool bridge, QWidget* parent)
    : HolderWidget(container, parent)
    , m_source(std::move(source))
    , m_bridge(bridge)
{
    m_source.bridge = bridge;
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_errorFace = new QWidget(this);
    m_errorFace->setObjectName(QStringLiteral("video_player_error"));
    m_errorFace->setAttribute(Qt::WA_StyledBackground);
    m_errorFace->setStyleSheet(QStringLiteral("#video_player_error { background: black; }"));
    auto* column = new QVBoxLayout(m_errorFace);
    column->setContentsMargins(16, 12, 16, 12);
    column->addStretch(1);
    m_errorText = new QLabel(editorText("fieldEditor.videoReference.playerError"), m_errorFace);
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setStyleSheet(QStringLiteral("color: white; font-size: 12px;"));
    column->addWidget(m_errorText);
    m_openInBrowser
        = new QPushButton(editorText("fieldEditor.videoReference.openInBrowser"), m_errorFace);
    m_openInBrowser->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_openInBrowser, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(m_openInBrowser, &QPushButton::clicked, this, [this] {
        const QUrl url(watchUrl());
        if (url.isValid() && url.scheme() == u"https")
            QDesktopServices::openUrl(url);
    });
    buildSurface();
}

YoutubeEmbedWidget::~YoutubeEmbedWidget()
{
    *m_alive = false;
    m_readyTimer.cancel();
    releaseHandle();
}

QString YoutubeEmbedWidget::watchUrl() const
{
    // Only an id of the service's own letters goes into the address.
    for (const QChar c : m_source.videoId)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'-')
            return {};
    if (m_source.videoId.isEmpty())
        return {};
    return QStringLiteral("https://www.youtube.com/watch?v=") + m_source.videoId;
}

void YoutubeEmbedWidget::buildSurface()
{
    delete m_surface;
    delete m_overlay;
    m_loading = true;
    m_errorCode.reset();
    m_readyTimer.cancel();
    m_overlay = new LoadingOverlay(this);
    YoutubePlayerSurface::Callbacks callbacks;
    callbacks.onEvent = [this](const YoutubePlayerEvent& event) { onEvent(event); };
    callbacks.onHandle
        = [this](std::shared_ptr<YoutubePlayerHandle> handle) { adoptHandle(std::move(handle)); };
    callbacks.onLoaded = [this] { onLoaded(); };
    callbacks.onLoadFailed = [this](const QString&) {
        // Never an empty player under the overlay: the error face takes its place.
        m_loading = false;
        failed(-1);
    };
    m_surface = new YoutubePlayerSurface(
        m_source, container().read(embeddedVideoBackendProvider)(), std::move(callbacks), this);
    m_surface->setObjectName(QStringLiteral("video_player_surface"));
    m_surface->lower();
    layoutChildren();
    refreshFaces();
}

void YoutubeEmbedWidget::setSource(const EmbeddedVideoSource& given)
{
    EmbeddedVideoSource source = given;
    source.bridge = m_bridge;
    if (source == m_source)
        return;
    const bool newVideo = source.videoId != m_source.videoId;
    m_source = source;
    if (!newVideo) {
        m_surface->setSource(source);
        return;
    }
    releaseHandle();
    if (m_bridge)
        container().notifier(youtubePlaybackProvider)->reset();
    buildSurface();
}

void YoutubeEmbedWidget::setCovered(bool covered)
{
    if (m_surface)
        m_surface->setCovered(covered);
}

void YoutubeEmbedWidget::adoptHandle(std::shared_ptr<YoutubePlayerHandle> handle)
{
    m_handle = handle;
    if (!m_bridge)
        return;
    m_transport = container().read(videoTransportProvider);
    const auto alive = m_alive;
    // Attached after the frame in which the surface handed the handle over, unless it was
    // replaced meanwhile.
    Scheduler::current().addPostFrameCallback([this, alive, handle] {
        if (!*alive || m_handle != handle || !m_transport)
            return;
        m_transport->attach(handle);
    });
}

void YoutubeEmbedWidget::releaseHandle()
{
    const std::shared_ptr<YoutubePlayerHandle> handle = std::exchange(m_handle, nullptr);
    const std::shared_ptr<VideoTransport> transport = std::exchange(m_transport, nullptr);
    if (!handle || !transport)
        return;
    Scheduler::current().addPostFrameCallback([handle, transport] { transport->detach(handle); });
}

void YoutubeEmbedWidget::onLoaded()
{
    if (!m_loading)
        return;
    m_loading = false;
    refreshFaces();
    // Without the bridge the page never says "ready": its silence is no failure.
    if (m_errorCode || !m_bridge)
        return;
    const auto alive = m_alive;
    m_readyTimer = Scheduler::current().singleShot(readyTimeout, [this, alive] {
        if (*alive)
            failed(-1);
    });
}

void YoutubeEmbedWidget::failed(int64_t code)
{
    m_readyTimer.cancel();
    m_errorCode = code;
    if (m_bridge)
        container().notifier(youtubePlaybackProvider)->onError(code);
    refreshFaces();
}

void YoutubeEmbedWidget::onEvent(const YoutubePlayerEvent& event)
{
    if (std::holds_alternative<YoutubeReadyEvent>(event.event)) {
        m_readyTimer.cancel();
        m_errorCode.reset();
    } else if (const auto* error = std::get_if<YoutubeErrorEvent>(&event.event)) {
        m_readyTimer.cancel();
        m_errorCode = error->code;
    }
    refreshFaces();
    if (!m_bridge)
        return;
    applyPlayerEvent(*container().notifier(youtubePlaybackProvider), event);
    try {
        const auto transport = container().read(videoTransportProvider);
        if (std::holds_alternative<YoutubeReadyEvent>(event.event)) {
            transport->onPlayerReady();
        } else if (const auto* time = std::get_if<YoutubeTimeEvent>(&event.event)) {
            if (const std::optional<double> playMs = transport->onVideoTime(time->positionMs))
                container().notifier(timelineControllerProvider)->reanchorPlayTime(*playMs);
        }
    } catch (const std::exception&) {
        // The editor is going away: the video has nothing left to follow.
    }
}

void YoutubeEmbedWidget::layoutChildren()
{
    const QRect all(QPoint(0, 0), size());
    if (m_surface)
        m_surface->setGeometry(all);
    if (m_overlay)
        m_overlay->setGeometry(all);
    m_errorFace->setGeometry(all);
}

void YoutubeEmbedWidget::refreshFaces()
{
    if (m_overlay)
        m_overlay->setVisible(m_loading);
    m_errorFace->setVisible(!m_loading && m_errorCode.has_value());
    m_errorFace->raise();
    if (m_overlay && m_loading)
        m_overlay->raise();
    m_openInBrowser->setEnabled(!watchUrl().isEmpty());
    update();
}

void YoutubeEmbedWidget::resizeEvent(QResizeEvent*)
{
    layoutChildren();
}

void YoutubeEmbedWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

} // namespace velmora
