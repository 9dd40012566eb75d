#pragma once

#include "presentation/widgets/video/embedded_video_backend.h"

#include "domain/video/youtube_playback.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace velmora {

// Holds the player of one video: loads the source into its backend, turns the backend's
// messages into player events and offers the player commands through a handle that does nothing
// once the surface is gone. After a resize or move the player is rebuilt four times, 40 ms
// apart, so that it follows the window; while another route covers it, it shrinks to nothing,
// and comes back 250 ms after it is uncovered. UI thread.
class YoutubePlayerSurface : public QWidget {
public:
    struct Callbacks {
        std::function<void(const YoutubePlayerEvent&)> onEvent;
        std::function<void(std::shared_ptr<YoutubePlayerHandle>)> onHandle;
        std::function<void()> onLoaded;
        std::function<void(const QString&)> onLoadFailed;
    };

    YoutubePlayerSurface(EmbeddedVideoSource source, std::unique_ptr<EmbeddedVideoBackend> backend,
        Callbacks callbacks, QWidget* parent = nullptr);
    ~YoutubePlayerSurface() override;

    // A new start, end or autoplay loads the player again.
    void setSource(const EmbeddedVideoSource& source);
    const EmbeddedVideoSource& source() const { return m_source; }
    // Covered by its owner (a dialog of its own panel); the surface also covers itself while a
    // modal route of the window's navigator or a modal dialog window lies over it.
    void setCovered(bool covered);
    bool covered() const { return m_covered; }
    // The player's size: the surface's, or 0 x 0 while covered.
    QSize viewSize() const;
    int rebuildCount() const { return m_rebuildCount; }
    EmbeddedVideoBackend& backend() const { return *m_backend; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    class Handle;
    class RouteWatch;
    void load();
    void scheduleRepositioning();
    // The back end's native view takes the player's size.
    void placeNativeView();
    // After a window or a navigator route showed or hid: whether something modal lies over the
    // surface now.
    void scheduleRouteCheck();
    void checkRouteCover();
    void applyCover();

    EmbeddedVideoSource m_source;
    std::unique_ptr<EmbeddedVideoBackend> m_backend;
    Callbacks m_callbacks;
    std::shared_ptr<Handle> m_handle;
    int m_rebuildCount = 0;
    int m_repositionTicks = 0;
    TimerHandle m_reposition;
    bool m_covered = false;
    bool m_ownerCovers = false;
    bool m_routeCovers = false;
    bool m_routeCheckPending = false;
    TimerHandle m_uncover;
    std::unique_ptr<RouteWatch> m_routeWatch;
};

} // namespace velmora
