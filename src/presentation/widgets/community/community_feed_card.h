#pragma once

#include "data/models/community/community_post_metadata.h"
#include "data/models/strategy.h"
#include "presentation/widgets/holder_widget.h"
#include "presentation/widgets/player/strategy_player.h"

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

class CommunityModerationMenu;

// The part of a card outside its centred 9:16 frame (even-odd: the card minus the frame); empty
// for a card of 9:16 or narrower.
QPainterPath communityOuterRegion(QSizeF size);

// The play page of a card: the post's play running on the dark ground, framed for the community,
// with the region outside the frame blurred and darkened. The active card plays its main line in a
// loop once the start-up veil is gone; an adjacent card holds the first pose; others only fill and
// never load their post. "Could not load animation" when the play cannot be had. The play is read
// once and kept for the widget's life. UI thread.
class AnimationPlayerWidget : public HolderWidget {
public:
    enum class Shows { fill, loading, failed, play };

    AnimationPlayerWidget(state::ProviderContainer& container, QString postId, QString activityId,
        QWidget* parent = nullptr);
    ~AnimationPlayerWidget() override;

    void setFlags(bool isPlaying, bool isAdjacent);
    void setShowPaths(bool showPaths);
    Shows shows() const { return m_shows; }
    // The running player while the play is shown; none otherwise.
    StrategyPlayer* strategyPlayer() const { return m_strategyPlayer; }

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Veil;
    void syncPlayer();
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
    Subscription m_revealed;
};

// Covers the window while a share clip is made: black at 54 %, a box with a ring and
// "Preparing preview…". Takes no input of its own. UI thread.
class ShareLoadingOverlay : public QWidget {
public:
    explicit ShareLoadingOverlay(QWidget* window);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One post as a full-height card: the play page, the top overlay (author, sport, type, the
// moderation menu), the bottom overlay (quick-reaction badge, title, context, tags, fire chip) and
// the action column (fire, share, save, open, paths, views). UI thread.
class CommunityFeedCard : public HolderWidget {
public:
    CommunityFeedCard(state::ProviderContainer& container, routing::AppRouter* router,
        CommunityPostMetadata post, bool isActive, bool isAdjacent, QWidget* parent = nullptr);

    const CommunityPostMetadata& post() const { return m_post; }
    void setFlags(bool isActive, bool isAdjacent);
    bool isActive() const { return m_active; }
    bool showsPaths() const { return m_showPaths; }
    AnimationPlayerWidget* player() const { return m_player; }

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
    bool isSaved() const;

    routing::AppRouter* m_router;
    CommunityPostMetadata m_post;
    bool m_active;
    bool m_adjacent;
    bool m_showPaths = false;
    AnimationPlayerWidget* m_player = nullptr;
    QWidget* m_top = nullptr;
    QWidget* m_bottom = nullptr;
    QWidget* m_column = nullptr;
    QPushButton* m_fireChip = nullptr;
    QToolButton* m_fireButton = nullptr;
    QToolButton* m_shareButton = nullptr;
    QToolButton* m_saveButton = nullptr;
    QToolButton* m_pathsButton = nullptr;
    QToolButton* m_viewsButton = nullptr;
};

} // namespace velmora
