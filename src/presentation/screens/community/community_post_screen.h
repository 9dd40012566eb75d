#pragma once

#include "data/models/community/community_post.h"
#include "data/models/community/community_post_metadata.h"
#include "presentation/widgets/holder_widget.h"

#include "core/async/task.h"

class QToolButton;

namespace velmora {

namespace routing {
class AppRouter;
}

class CommunityFeedCard;

// One community post alone ("/community/post/:postId" and "/c/:postId"): its card, under a bar
// with the way back and, for the author, edit and delete, for anyone else the moderation menu;
// the moderation banner over a hidden or removed post; "Post not found" when it cannot be had.
// UI thread.
class CommunityPostScreen : public HolderWidget {
public:
    enum class Shows { loading, notFound, post };

    CommunityPostScreen(state::ProviderContainer& container, routing::AppRouter& router,
        QString postId, QWidget* parent = nullptr);

    static void registerRoutes();
    // The list record of a full post (its play, exercise facts and times left out).
    static CommunityPostMetadata toMetadata(const CommunityPost& post);

    Shows shows() const { return m_shows; }
    CommunityFeedCard* card() const { return m_card; }
    Task<void> confirmDelete();

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeBar();

    routing::AppRouter* m_router;
    QString m_postId;
    Shows m_shows = Shows::loading;
    QWidget* m_bar = nullptr;
    QWidget* m_actions = nullptr;
    QWidget* m_body = nullptr;
    CommunityFeedCard* m_card = nullptr;
    std::optional<CommunityPostMetadata> m_shown;
};

} // namespace velmora
