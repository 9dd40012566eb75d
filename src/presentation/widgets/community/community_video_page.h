#pragma once

#include "core/async/scheduler.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace velmora {

namespace state {
class ProviderContainer;
}
class YoutubeEmbedWidget;

// The second page of a card whose post links a video: "Video unavailable" when no video id can
// be taken from the link, "Swipe to load video" while the card is not active on this page, and
// otherwise the embedded video in a 16:9 box, playing. The embed exists only while active. UI
// thread.
class CommunityVideoPlayerWidget : public QWidget {
public:
    enum class Shows { unavailable, placeholder, video };

    CommunityVideoPlayerWidget(state::ProviderContainer& container, const QString& videoUrl,
        bool isActive, std::optional<int64_t> startSeconds, std::optional<int64_t> endSeconds,
        QWidget* parent = nullptr);

    void setActive(bool isActive);
    Shows shows() const;
    // The text painted on the page: none while the video shows.
    QString statusText() const;
    YoutubeEmbedWidget* embed() const { return m_embed; }
    const std::optional<QString>& videoId() const { return m_videoId; }
    std::optional<int64_t> startSeconds() const { return m_start; }
    std::optional<int64_t> endSeconds() const { return m_end; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();

    state::ProviderContainer* m_container;
    // Taken once from the link.
    std::optional<QString> m_videoId;
    std::optional<int64_t> m_start;
    std::optional<int64_t> m_end;
    bool m_active;
    YoutubeEmbedWidget* m_embed = nullptr;
};

// The two page dots of a card with a video: a plain dot for the play and a pill with a camera
// for the video; the current one larger and brighter, changes eased over 200 ms. A press on a
// dot asks for its page. UI thread.
class CommunityPageDots : public QWidget {
public:
    explicit CommunityPageDots(std::function<void(int)> onPage, QWidget* parent = nullptr);

    // Moves the dots to `page` over 200 ms, or at once when not `animated`.
    void setCurrentPage(int page, bool animated = true);
    int currentPage() const { return m_page; }
    // Called with every frame of the dots' movement, for a parent that keeps their pixels.
    void setOnFrame(std::function<void()> onFrame) { m_onFrame = std::move(onFrame); }
    // The target area of a dot, in this widget.
    QRectF dotRect(int page) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void(int)> m_onPage;
    std::function<void()> m_onFrame;
    int m_page = 0;
    // 0 with the play page current, 1 with the video page; eased between.
    double m_shown = 0;
    double m_from = 0;
    TimerHandle m_ticker;
};

} // namespace velmora
