#pragma once

#include "data/models/community/community_post_metadata.h"
#include "data/models/strategy.h"
#include "presentation/widgets/community/community_video_page.h"
#include "presentation/widgets/foundation/tweened.h"
#include "presentation/widgets/holder_widget.h"
#include "presentation/widgets/player/strategy_player.h"

#include "core/animation/animation_controller.h"
#include "core/subscription.h"

#include "core/async/task.h"

#include <QImage>
#include <QPainterPath>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace velmora {

namespace routing {
class AppRouter;
}

class BusyRing;
class CardOverlay;
class FireChip;
class CommunityModerationMenu;

// The part of a card outside its centred 9:16 frame (even-odd: the card minus the frame); empty
// for a card of 9:16 or narrower.
QPainterPath communityOuterRegion(QSizeF size);

// The play page of a card: the post's play running on the dark ground, framed for the community,
// with the region outside the frame blurred and darkened. The active card plays its main line in a
// loop once the start-up veil is gone; an adjacent card holds the first pose; others only fill and
// never load their post. "Could not load animation" when the play cannot be had. The play is read
// once and kept for the widget's life. The veil over the bands works on the pixels the player has
// just painted, so a frame of the play is painted once. UI thread.
class AnimationPlayerWidget : public HolderWidget {
public:
    enum class Shows { fill, loading, failed, play };

    AnimationPlayerWidget(state::ProviderContainer& container, QString postId, QString activityId,
        QWidget* parent = nullptr);
    ~AnimationPlayerWidget() override;

    void setFlags(bool isPlaying, bool isAdjacent);
    void setShowPaths(bool showPaths);
    Shows shows() const { return m_shows; }
    // The text painted over the frame: the failure's, else none.
    QString statusText() const;
    // The running player while the play is shown; none otherwise.
    StrategyPlayer* strategyPlayer() const { return m_strategyPlayer; }
    // How the veil's last paint went: on the pixels beneath it, or through a picture of its own
    // (a partial repaint, a covered or moved page, a device that is no picture).
    enum class VeilPass { none, inPlace, ownPicture };
    VeilPass lastVeilPass() const;

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Veil;
    void syncPlayer();
    // The turning ring over the frame while the post loads.
    void syncLoadingRing();
    StrategyPlayerConfig playerConfig() const;

    QString m_postId;
    QString m_activityId;
    bool m_playing = false;
    bool m_adjacent = false;
    bool m_watching = false;
    bool m_showPaths = false;
    Shows m_shows = Shows::fill;
    std::optional<Strategy> m_play;
    StrategyPlayer* m_strategyPlayer = nullptr;
    Veil* m_veil = nullptr;
    BusyRing* m_loadingRing = nullptr;
    Subscription m_revealed;
};

// The side bands of `picture` (device pixels; `frame` the portrait frame in them) replaced by the
// picture itself scaled down by 8, box-blurred twice (close to a blur of sigma 8 once scaled
// back), darkened to 60 % and scaled back. An opaque 32-bit picture.
void veilOutsideFrame(QImage& picture, QRect frame);

// Covers the window while a share clip is made: black at 54 %, a box with a ring and
// "Preparing preview…". Takes no input of its own. UI thread.
class ShareLoadingOverlay : public QWidget {
public:
    explicit ShareLoadingOverlay(QWidget* window);
    // How far the veil has come in, 0 to 1: it fades in over the theme's quick duration.
    double shown() const { return m_fade.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnimationController m_fade;
    Subscription m_fadeTick;
};

// One post as a full-height card: the play page, the top overlay (author, sport, type, the
// moderation menu), the bottom overlay (page dots, quick-reaction badge, title, context, tags,
// fire chip) and the action column (fire, share, save, open, paths, views). A post with a video
// link has a second page to the right with the video, reached by a sideways drag or the dots;
// there the play slides out and the column hides. UI thread.
class CommunityFeedCard : public HolderWidget {
public:
    // `withMenu` false leaves the moderation menu out of the top overlay, for a host that offers
    // the same menu itself (the post screen's bar).
    CommunityFeedCard(state::ProviderContainer& container, routing::AppRouter* router,
        CommunityPostMetadata post, bool isActive, bool isAdjacent, QWidget* parent = nullptr,
        bool withMenu = true);

    const CommunityPostMetadata& post() const { return m_post; }
    // Whether `post` can replace the card's record in place: the same post with the same play and
    // video (its texts and counts may differ).
    bool takes(const CommunityPostMetadata& post) const;
    // Shows the post's new record (texts, counts) while keeping the play, its position, Paths and
    // the page; `post` must be one the card takes.
    void setPost(CommunityPostMetadata post);
    // Room kept above the top overlay's row, for a bar that floats over the card: the play and
    // the overlay's shade reach under the bar, the author row stands clear of it.
    void setTopInset(int inset);
    void setFlags(bool isActive, bool isAdjacent);
    bool isActive() const { return m_active; }
    bool showsPaths() const { return m_showPaths; }
    AnimationPlayerWidget* player() const { return m_player; }
    // A post with a video link has a second page with the video.
    bool hasVideo() const;
    // 0: the play page; 1: the video page.
    int currentPage() const { return m_currentPage; }
    // Where the pager stands between the play page (0) and the video page (1).
    double videoProgress() const { return m_videoProgress; }
    // Moves to `page`, eased over 300 ms; the page shown changes once past halfway.
    void goToPage(int page);
    // Drags the pager to `progress` (0 to 1) as a finger would, without easing.
    void dragTo(double progress);
    CommunityVideoPlayerWidget* videoPage() const { return m_video; }
    CommunityPageDots* pageDots() const { return m_dots; }
    QWidget* actionColumn() const;
    double actionColumnOpacity() const;

    // The actions of the column.
    Task<void> toggleFire();
    Task<void> share();
    Task<void> importToPlaybook();
    Task<void> removeFromPlaybook();
    Task<void> openInEditor();
    void togglePaths();

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildTop();
    void buildBottom();
    void buildColumn();
    void place();
    void followColumnAway();
    bool isSaved() const;
    void setCurrentPage(int page);
    void syncPlayers();
    class Pages;

    routing::AppRouter* m_router;
    CommunityPostMetadata m_post;
    bool m_active;
    bool m_adjacent;
    bool m_showPaths = false;
    bool m_withMenu = true;
    int m_topInset = 0;
    AnimationPlayerWidget* m_player = nullptr;
    int m_currentPage = 0;
    double m_videoProgress = 0;
    TimerHandle m_pageTicker;
    Pages* m_pages = nullptr;
    CommunityVideoPlayerWidget* m_video = nullptr;
    CommunityPageDots* m_dots = nullptr;
    CardOverlay* m_top = nullptr;
    CardOverlay* m_bottom = nullptr;
    CardOverlay* m_column = nullptr;
    // 0: the action column in place; 1: slid out past the right edge and faded.
    Tweened<double> m_columnAway { 0.0, std::chrono::milliseconds(250) };
    FireChip* m_fireChip = nullptr;
    QToolButton* m_fireButton = nullptr;
    QToolButton* m_shareButton = nullptr;
    QToolButton* m_saveButton = nullptr;
    QToolButton* m_pathsButton = nullptr;
    QToolButton* m_viewsButton = nullptr;
};

} // namespace velmora
