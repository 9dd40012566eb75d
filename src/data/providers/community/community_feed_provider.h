#pragma once

#include "data/models/community/community_models.h"
#include "data/models/community/community_post_metadata.h"

#include "core/async/task.h"
#include "core/state/future_provider.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// The community feed: pages of posts for the query the feed filters make, each page cached, the
// cached posts shown when the first page cannot be fetched, reloaded on revalidation once 30 s
// old. Kept for the container's life. Only the latest reload publishes; a second loadMore while
// one runs is ignored. UI thread.
class CommunityFeed : public state::AsyncNotifier<std::vector<CommunityPostMetadata>> {
public:
    using Posts = std::vector<CommunityPostMetadata>;
    static constexpr int64_t kPageSize = 20;
    static constexpr std::size_t kFeedCap = 10000;
    static constexpr std::chrono::microseconds kFreshness { 30000000 };

    // The cache key of a query: activity ids sorted (or "all"), the content type (or "null") and
    // the sort, joined by "_"; the event tag and the cursor do not enter it.
    static QString queryKey(const CommunityFeedQuery& query);

    Task<Posts> build() override;

    // Appends the next page; never fails.
    Task<void> loadMore();
    // Empties the feed cache and loads the first page again; fails only when the cache does.
    Task<void> refresh();
    // Replaces the query and loads its first page, unless unchanged without an error and not
    // forced; never fails.
    Task<void> applyFilter(CommunityFeedQuery query, bool force = false);
    Task<void> applyCurrentFilters();
    // Reloads with the current filters when stale, in error or forced; nothing while loading.
    Task<void> revalidate(bool force = false);
    // Count updates of one listed post (each of its records); nothing for a post not listed.
    void incrementShareCount(const QString& postId);
    void updateReactionCounts(const QString& postId, const ReactionCounts& counts);
    // Discards the feed so that its next use builds it again (after a publication).
    virtual void invalidate();

    bool hasMore() const { return m_hasMore; }
    const CommunityFeedQuery& query() const { return m_query; }

private:
    struct Fetched {
        Posts page;
        bool fromCache = false;
    };
    Task<Fetched> fetchPage(uint64_t generation);
    CommunityFeedQuery queryFromFilters() const;
    void publish(Posts posts);
    // Hands the counts of the posts a page brought to their reaction holders, where they exist.
    // Posts already listed are not told again: their holders may hold newer counts.
    void tellReactions(const Posts& posts) const;
    // Gives the page's records of posts whose counts changed since `since` those counts: a page
    // fetched before a reaction settled carries the counts from before it.
    void keepNewerCounts(Posts& page, uint64_t since) const;

    CommunityFeedQuery m_query {};
    Posts m_posts;
    bool m_hasMore = true;
    bool m_loadingMore = false;
    std::optional<std::chrono::microseconds> m_lastFetchAt;
    // Bumped by every reset, so a superseded fetch neither becomes the list nor publishes.
    uint64_t m_generation = 0;
    // The latest filter change: done once its page is the list or its failure the state; a first
    // load it superseded ends as it does.
    struct Settling {
        uint64_t generation = 0;
        Completer<void> done;
        std::exception_ptr failure;
    };
    std::shared_ptr<Settling> m_settling;
    // Bumped by every count update; each post's latest update with the bump it was made at.
    uint64_t m_countsVersion = 0;
    QHash<QString, std::pair<uint64_t, ReactionCounts>> m_updatedCounts;
};

extern const state::AsyncNotifierProvider<CommunityFeed> communityFeedProvider;

} // namespace velmora
