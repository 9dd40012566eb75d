/*
 * Loads what a community profile page shows: the profile, its published posts page by page, and
 * the plays behind post thumbnails. Profiles and post lists are keyed by the user's own id or by
 * another author's handle, and comparing the key with the current user id picks the query.
 * Thumbnail plays are gathered in one shared holder, which the batch load fills and the single
 * lookup watches before it turns to the local cache and then the repository.
 */
#include "data/providers/community/community_profile_providers.h"

#include "data/providers/auth_provider.h"
#include "data/repositories/community/local_community_cache.h"
#include "data/repositories/community/remote_community_repository.h"

#include "core/state/ref.h"

#include <algorithm>

namespace velmora {

using state::Lifetime;
using state::Ref;

const state::FutureProviderFamily<std::optional<UserProfileData>, QString> userProfileProvider {
    Lifetime::autoDispose,
    [](Ref& ref, const QString& key) -> Task<std::optional<UserProfileData>> {
        const std::optional<QString> userId = ref.watch(currentUserIdProvider);
        const auto repository = ref.read(remoteCommunityRepositoryProvider);
        // While signed out the optional is empty and differs from every key, so the key is looked
        // up as another user's.
        if (userId != key) {
            Task<std::optional<UserProfileData>> other = repository->fetchOtherUserProfile(key);
            co_return co_await other;
        }
        // The two reads run side by side.
        Task<std::optional<UserProfileData>> row = repository->fetchUserProfile(key);
        Task<int64_t> count = repository->fetchCommunityPostCount(key);
        const std::optional<UserProfileData> profile = co_await row;
        const int64_t posts = co_await count;
        if (!profile)
            co_return std::nullopt;
        // The separately fetched count replaces the one in the row. If either read fails, the
        // provider fails as a whole.
        co_return profile->copyWith({ .strategyCount = posts });
    }
};

UserPublishedPosts::UserPublishedPosts(QString key)
    : m_key(std::move(key))
{
}

PublishedPostsState UserPublishedPosts::build()
{
    // Watched, so a change of user runs build() again. That raises the generation, and a first
    // page still loading for the former user is dropped.
    m_isOwn = ref().watch(currentUserIdProvider) == m_key;
    const uint64_t generation = ++m_generation;
    Task<void> first = loadFirst(generation);
    // loadFirst() turns a failed fetch into the error state itself, so nothing is left to handle
    // here.
    first.then([](const Task<void>& done) { (void)done.error(); });
    return PublishedPostsState::loading();
}

Task<std::vector<CommunityPostMetadata>> UserPublishedPosts::fetchPage(
    std::optional<DateTime> cursor)
{
    CommunityFeedQuery query;
    if (m_isOwn)
        query.authorIdFilter = m_key;
    else
        query.authorHandleFilter = m_key;
    // No cursor asks for the first page; loadMore() passes the creation time of the last post
    // listed.
    query.cursor = cursor;
    return ref().read(remoteCommunityRepositoryProvider)->fetchFeedMetadata(query);
}

Task<void> UserPublishedPosts::loadFirst(uint64_t generation)
{
    const auto alive = keepAlive();
    // Published after the build has returned its loading state.
    co_await Task<void>::ready();
    try {
        Task<std::vector<CommunityPostMetadata>> page = fetchPage(std::nullopt);
        std::vector<CommunityPostMetadata> posts = co_await page;
        if (mounted() && generation == m_generation)
            setState(PublishedPostsState::data(std::move(posts)));
    } catch (...) {
        if (mounted() && generation == m_generation)
            setState(PublishedPostsState::failed(std::current_exception()).withPrevious(state()));
    }
}

Task<void> UserPublishedPosts::loadMore()
{
    // Before the first page has arrived, or after it failed, there is no last post to continue
    // from, so nothing is fetched.
    const std::vector<CommunityPostMetadata> list
        = hasState() && state().value() ? *state().value() : std::vector<CommunityPostMetadata> {};
    if (list.empty())
        co_return;
    const auto alive = keepAlive();
    // Not caught: a failure leaves the list as it was and reaches the caller.
    Task<std::vector<CommunityPostMetadata>> fetching = fetchPage(list.back().createdAt());
    const std::vector<CommunityPostMetadata> page = co_await fetching;
    if (!mounted() || page.empty())
        co_return;
    std::vector<CommunityPostMetadata> longer = list;
    longer.insert(longer.end(), page.begin(), page.end());
    setState(PublishedPostsState::data(std::move(longer)));
}

// Changes a copy of the list and sets it as a new state. Without a loaded list, or when the post
// is not in it, the state is not set at all. Only the first record with the id is changed.
void UserPublishedPosts::replace(const QString& postId,
    const std::function<CommunityPostMetadata(const CommunityPostMetadata&)>& change)
{
    if (!hasState() || !state().value())
        return;
    std::vector<CommunityPostMetadata> list = *state().value();
    const auto it = std::find_if(
        list.begin(), list.end(), [&](const auto& post) { return post.id() == postId; });
    if (it == list.end())
        return;
    *it = change(*it);
    setState(PublishedPostsState::data(std::move(list)));
}

void UserPublishedPosts::incrementShareCount(const QString& postId)
{
    replace(postId, [](const CommunityPostMetadata& p) {
        return p.copyWith({ .shareCount = p.shareCount() + 1 });
    });
}

void UserPublishedPosts::updateReactionCounts(const QString& postId, const ReactionCounts& counts)
{
    replace(postId,
        [&](const CommunityPostMetadata& p) { return p.copyWith({ .reactionCounts = counts }); });
}

const state::NotifierProviderFamily<UserPublishedPosts, QString> userPublishedPostsProvider {
    Lifetime::autoDispose
};

// Merges into a copy and sets the state once, so a batch of 20 plays causes one change, not 20. An
// id already present takes the new play.
void ThumbnailStrategyCache::addAll(const ThumbnailPlays& plays)
{
    ThumbnailPlays next = state();
    for (const auto& [id, play] : plays)
        next.set(id, play);
    setState(std::move(next));
}

const state::NotifierProvider<ThumbnailStrategyCache> thumbnailStrategyCacheProvider {
    Lifetime::kept
};

const state::FutureProviderFamily<std::optional<JsonMap>, QString> thumbnailStrategyProvider {
    Lifetime::autoDispose,
    [](Ref& ref, const QString& postId) -> Task<std::optional<JsonMap>> {
        // Watched, so when a batch load adds plays this lookup runs again and can answer from
        // memory.
        const ThumbnailPlays plays = ref.watch(thumbnailStrategyCacheProvider);
        if (const JsonMap* play = plays.find(postId))
            co_return *play;
        try {
            Task<std::shared_ptr<LocalCommunityCache>> opening
                = ref.readFuture(localCommunityCacheProvider);
            const std::shared_ptr<LocalCommunityCache> cache = co_await opening;
            // A cached post ends the lookup, whatever its strategyData() holds; the repository is
            // asked only when the post is not cached.
            if (const std::optional<CommunityPost> post = cache->getCachedPost(postId))
                co_return post->strategyData();
            Task<std::optional<JsonMap>> fetching
                = ref.read(remoteCommunityRepositoryProvider)->fetchThumbnailStrategy(postId);
            // Returned without being added to the shared holder. A failure here or in the local
            // cache gives none instead of an error.
            co_return co_await fetching;
        } catch (...) {
        }
        co_return std::nullopt;
    }
};

const state::FutureProviderFamily<bool, std::shared_ptr<const QStringList>>
    loadThumbnailStrategiesProvider { Lifetime::autoDispose,
        [](Ref& ref, const std::shared_ptr<const QStringList>& ids) -> Task<bool> {
            // Read, not watched: addAll() below changes this very holder, and watching it would
            // start the load again.
            const ThumbnailPlays known = ref.read(thumbnailStrategyCacheProvider);
            QStringList missing;
            for (const QString& id : *ids) {
                if (!known.find(id))
                    missing << id;
            }
            if (missing.isEmpty())
                co_return true;
            try {
                Task<ThumbnailPlays> fetching = ref.read(remoteCommunityRepositoryProvider)
                                                    ->fetchBatchThumbnailStrategies(missing);
                const ThumbnailPlays plays = co_await fetching;
                if (ref.mounted())
                    ref.notifier(thumbnailStrategyCacheProvider)->addAll(plays);
            } catch (...) {
            }
            // True means the load has ended, not that plays were found. After a failure the ids
            // are still absent from the holder, so a later run asks for them again.
            co_return true;
        } };

} // namespace velmora
