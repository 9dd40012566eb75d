#pragma once

#include "data/models/community/community_post.h"

#include "core/async/task.h"
#include "core/ordered_map.h"
#include "core/state/async_value.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace velmora::state {
class ProviderContainer;
}

namespace velmora {

class RemoteCommunityRepository;

using PostDetailState = state::AsyncValue<std::optional<CommunityPost>>;

// One post for the post screen: from the local posts cache first, else from the backend (and
// then cached); one view counted per holder; the author's own cached post refreshed from the
// backend. Rebuilt when the signed-in user changes; disposed when unused. UI thread.
class CommunityPostDetail : public state::Notifier<PostDetailState> {
public:
    explicit CommunityPostDetail(QString postId);
    PostDetailState build() override;
    void incrementShareCount();
    void updateReactionCounts(const ReactionCounts& counts);

private:
    Task<void> load(uint64_t generation, std::optional<QString> userId);
    void countView();
    Task<void> refreshOwnPost();
    void persist();
    // Publishes a state and hands its counts to the post's reactions when they exist.
    void publish(PostDetailState next);

    QString m_postId;
    bool m_viewCounted = false;
    uint64_t m_generation = 0;
};

struct PostReactionsState {
    ReactionCounts counts {};
    std::optional<ReactionType> userReaction {};
    bool isToggling = false;
    friend bool operator==(const PostReactionsState&, const PostReactionsState&) = default;
};

enum class ReactionToggleResult { applied, refused, notAllowed };

// The reaction counts of one post and the user's own reaction, seeded from the feed or the detail
// holder and kept in step with them; the user's fire toggles optimistically. Kept once made.
class PostReactions : public state::Notifier<PostReactionsState> {
public:
    explicit PostReactions(QString postId);
    PostReactionsState build() override;
    // notAllowed without an account; applied while a toggle runs (ignored); refused when the
    // backend refuses the reaction (code "42501"). Only a failed send rolls the state back.
    Task<ReactionToggleResult> toggleReaction();
    void setUserReactionFromBatch(std::optional<ReactionType> reaction);
    // The counts the post's open detail now holds (it tells this holder itself).
    void followCounts(const ReactionCounts& counts);

    // The optimistic counts and reaction of a toggle from `from`.
    static PostReactionsState toggled(const PostReactionsState& from);

private:
    void patchCounts(const ReactionCounts& counts);

    QString m_postId;
};

extern const state::NotifierProviderFamily<CommunityPostDetail, QString>
    communityPostDetailProvider;
extern const state::NotifierProviderFamily<PostReactions, QString> postReactionsProvider;

// Raises the post's share count by one in the feed, its detail holder, the user's published
// posts and the cached post (the cache in the background). Holders not in use are left alone.
void bumpPostShareCount(const state::Ref& ref, const QString& postId);
void bumpPostShareCount(state::ProviderContainer& container, const QString& postId);
// Puts new counts into the feed, the detail holder, the user's published posts and the cached
// post, in the same way.
void propagatePostReactionCounts(
    const state::Ref& ref, const QString& postId, const ReactionCounts& counts);
// The user's own reactions of the posts, each into its holder.
Task<void> batchApplyUserReactions(
    std::function<std::shared_ptr<PostReactions>(const QString&)> holderOf, QStringList postIds,
    std::shared_ptr<RemoteCommunityRepository> repository);

} // namespace velmora
