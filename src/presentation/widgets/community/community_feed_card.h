#pragma once

#include "data/models/community/community_post_metadata.h"
#include "data/models/strategy.h"
#include "presentation/widgets/holder_widget.h"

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

// The play page of a card: the post's play on the dark ground, framed for the community, with
// the region outside the frame blurred and darkened. It shows the play's first frame: the running
// play takes this place once the read-only player exists. "Could not load animation" when the play
// cannot be had; a plain fill for a card that is neither active nor adjacent. UI thread.
class AnimationPlayerWidget : public HolderWidget {
public:
    enum class Shows { fill, loading, failed, play };

    AnimationPlayerWidget(state::ProviderContainer& container, QString postId, QString activityId,
        QWidget* parent = nullptr);

    // Active or adjacent cards prepare their play; others only fill.
    void setLive(bool live);
    void setShowPaths(bool showPaths);
    Shows shows() const { return m_shows; }

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintFrame();

    QString m_postId;
    QString m_activityId;
    bool m_live = false;
    bool m_watching = false;
    bool m_showPaths = false;
    Shows m_shows = Shows::fill;
    std::optional<Strategy> m_play;
    QImage m_frame;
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
