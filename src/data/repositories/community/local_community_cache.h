#pragma once

#include "data/models/community/community_post.h"
#include "data/models/community/community_post_metadata.h"

#include "core/async/task.h"
#include "core/state/future_provider.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace velmora::box_store {
class Box;
}

namespace velmora {

class BoxOpener;

// What the user last saw of the community, on disk: the posts of fetched feed pages (with one
// "_query_<key>" marker per cached query), at most 50 full posts, and the user's reaction per
// post. Before initialize and after close every write does nothing and every read gives its
// empty answer. Box errors reach the caller. UI thread.
class LocalCommunityCache {
public:
    static constexpr int64_t kMaxPosts = 50;
    static inline const QString kFeedBox = QStringLiteral("community_cache");
    static inline const QString kPostsBox = QStringLiteral("community_cache_posts");
    static inline const QString kReactionsBox = QStringLiteral("community_reactions_cache");
    static inline const QString kMarkerTitle = QStringLiteral("_cache_meta");

    // The opener must outlive the cache; without one initialize fails with StateError.
    explicit LocalCommunityCache(std::shared_ptr<const BoxOpener> opener);
    ~LocalCommunityCache();
    LocalCommunityCache(const LocalCommunityCache&) = delete;
    LocalCommunityCache& operator=(const LocalCommunityCache&) = delete;

    bool isInitialized() const { return m_initialized; }
    // Opens the feed, posts and reactions boxes, in that order; nothing when open.
    Task<void> initialize();
    Task<void> close();

    // The page's posts by id and the query's marker, in one batch.
    Task<void> cacheFeedMetadata(QString queryKey, std::vector<CommunityPostMetadata> posts);
    // Every cached feed post of every query, newest first, markers left out.
    std::vector<CommunityPostMetadata> getCachedFeed() const;
    Task<void> clearFeedCache();

    // At 50 posts or more, first drops the post with the smallest key.
    Task<void> cachePost(CommunityPost post);
    std::optional<CommunityPost> getCachedPost(const QString& postId) const;
    // From the posts box, then from the feed box.
    Task<void> removeCachedPost(QString postId);

    // None removes the entry.
    Task<void> cacheUserReaction(QString postId, std::optional<ReactionType> reaction);
    // None without an entry or for a stored name that is no reaction.
    std::optional<ReactionType> getCachedUserReaction(const QString& postId) const;

    // Feed, then posts, then reactions.
    Task<void> clearAll();

private:
    std::shared_ptr<const BoxOpener> m_opener;
    std::shared_ptr<box_store::Box> m_feed;
    std::shared_ptr<box_store::Box> m_posts;
    std::shared_ptr<box_store::Box> m_reactions;
    bool m_initialized = false;
};

// The open cache of the current box opener, kept for the container's life and closed when the
// container disposes it; an opening failure is the holder's error.
extern const state::FutureProvider<std::shared_ptr<LocalCommunityCache>>
    localCommunityCacheProvider;

} // namespace velmora
