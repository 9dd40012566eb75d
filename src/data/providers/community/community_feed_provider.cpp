/*
 * Holds the community feed: it loads the first page, appends later ones and starts over when
 * filters change or a refresh is asked for. Each start-over raises m_generation, and a request
 * that resumes under an older number must leave the list alone. fetchPage does the loading for all
 * of them, while m_posts is the working list that publish copies into the state. Reaction counts
 * that change during a request are kept by version, so a late page cannot bring old ones back.
 */
#include "data/providers/community/community_feed_provider.h"

#include "data/providers/community/community_filter_providers.h"
#include "data/providers/community/post_detail_providers.h"
#include "data/repositories/community/local_community_cache.h"
#include "data/repositories/community/remote_community_repository.h"

#include "core/async/scheduler.h"
#include "core/state/ref.h"

#include <algorithm>

namespace velmora {

using state::AsyncValue;

namespace {

using Posts = CommunityFeed::Posts;

} // namespace

QString CommunityFeed::queryKey(const CommunityFeedQuery& query)
{
    QStringList ids;
    for (const QString& id : query.activityFilter)
        ids << id;
    // Sorted so that the same selection gives the same key in whatever order it is iterated: "b"
    // and "a" without a content type give "a,b_null_" followed by the sort name.
    std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    const QString activities = ids.isEmpty() ? QStringLiteral("all") : ids.join(u',');
    const QString type
        = query.contentTypeFilter ? enumName(*query.contentTypeFilter) : QStringLiteral("null");
    return activities + u'_' + type + u'_' + enumName(query.sort);
}

// Reads the filters without watching them, so a changed filter does not rebuild the feed;
// applyCurrentFilters has to be called for it to take effect.
CommunityFeedQuery CommunityFeed::queryFromFilters() const
{
    return { .activityFilter = ref().read(communityActivityFilterProvider),
        .contentTypeFilter = ref().read(communityContentTypeFilterProvider),
        .eventTagFilter = ref().read(communityEventTagFilterProvider),
        .pageSize = kPageSize,
        .sort = ref().read(communitySortModeProvider) };
}

void CommunityFeed::publish(Posts posts)
{
    setState(AsyncValue<Posts>::data(std::move(posts)));
}

// Puts back counts recorded after the request was made. With `since` at 4, an update numbered 5
// replaces what the page says, while one numbered 4 was known before the request and the page's
// own counts stand.
void CommunityFeed::keepNewerCounts(Posts& page, uint64_t since) const
{
    for (CommunityPostMetadata& post : page) {
        const auto updated = m_updatedCounts.constFind(post.id());
        if (updated != m_updatedCounts.constEnd() && updated->first > since)
            post = post.copyWith({ .reactionCounts = updated->second });
    }
}

void CommunityFeed::tellReactions(const Posts& posts) const
{
    // Only the holders that exist: the feed makes none.
    for (const CommunityPostMetadata& post : posts) {
        if (const auto reactions = ref().existingNotifier(postReactionsProvider, post.id()))
            reactions->followCounts(post.reactionCounts());
    }
}

Task<CommunityFeed::Posts> CommunityFeed::build()
{
    const uint64_t generation = ++m_generation;
    m_loadingMore = false;
    // The filter holders must finish initialising before they are read below, or the first query
    // would be made from values not yet restored.
    Task<void> sort = ref().notifier(communitySortModeProvider)->initialize();
    Task<void> activities = ref().notifier(communityActivityFilterProvider)->initialize();
    Task<void> contentType = ref().notifier(communityContentTypeFilterProvider)->initialize();
    co_await sort;
    co_await activities;
    co_await contentType;
    m_query = { .activityFilter = ref().read(communityActivityFilterProvider),
        .contentTypeFilter = ref().read(communityContentTypeFilterProvider),
        .pageSize = kPageSize,
        .sort = ref().read(communitySortModeProvider) };
    m_posts.clear();
    m_hasMore = true;
    Task<Fetched> fetch = fetchPage(generation);
    Fetched fetched;
    bool superseded = false;
    try {
        fetched = co_await fetch;
    } catch (...) {
        // Only a page overtaken by another generation, with an applyFilter to wait for, goes on to
        // the loop; a real failure of this load is raised as it is.
        if (!mounted() || generation == m_generation || !m_settling)
            throw;
        superseded = true;
    }
    // A filter chosen while this first page loaded: its outcome is the feed's, never a
    // "superseded" error of this one.
    while (superseded) {
        const std::shared_ptr<Settling> settling = m_settling;
        Task<void> settled = settling->done.task();
        co_await settled;
        if (!mounted())
            throw StateError(QStringLiteral("Superseded feed page"));
        // A still newer filter took over during the wait. If generation 2 has settled but 3 is
        // current, the next round waits for the outcome of 3.
        if (settling->generation != m_generation)
            continue;
        if (settling->failure)
            std::rethrow_exception(settling->failure);
        co_return m_posts;
    }
    // The member list comes first because count updates are written to it and not to the fetched
    // copy.
    Posts listed = m_posts.empty() ? fetched.page : m_posts;
    tellReactions(listed);
    co_return listed;
}

// Loads the page after the posts already listed, or the first one when the list is empty. It
// stores only a first page in m_posts; appending a later page is left to loadMore. The generation
// is checked after every wait, and an overtaken call throws before it changes the list.
Task<CommunityFeed::Fetched> CommunityFeed::fetchPage(uint64_t generation)
{
    Task<std::shared_ptr<LocalCommunityCache>> opening
        = ref().readFuture(localCommunityCacheProvider);
    const std::shared_ptr<LocalCommunityCache> cache = co_await opening;
    if (!mounted() || generation != m_generation)
        throw StateError(QStringLiteral("Superseded feed page"));
    const bool first = m_posts.empty();
    CommunityFeedQuery pageQuery = m_query;
    // In either order the last listed post gives the cursor.
    pageQuery.cursor = first ? std::nullopt : std::optional(m_posts.back().createdAt());
    const QString key = queryKey(m_query);
    const std::size_t listed = m_posts.size();
    // Taken before the request goes out, so any count update that arrives while it runs gets a
    // higher number.
    const uint64_t countsAtAsk = m_countsVersion;
    try {
        Task<Posts> fetching
            = ref().read(remoteCommunityRepositoryProvider)->fetchFeedMetadata(pageQuery);
        Posts page = co_await fetching;
        if (!mounted() || generation != m_generation)
            throw StateError(QStringLiteral("Superseded feed page"));
        keepNewerCounts(page, countsAtAsk);
        // A short page ends the list, and so does reaching the cap. With a page size of 20 and a
        // cap of 200, 19 posts mean no more, and so do 20 posts on top of 180.
        const bool more
            = static_cast<int64_t>(page.size()) >= kPageSize && listed + page.size() < kFeedCap;
        Task<void> caching = cache->cacheFeedMetadata(key, page);
        co_await caching;
        if (!mounted() || generation != m_generation)
            throw StateError(QStringLiteral("Superseded feed page"));
        m_hasMore = more;
        m_lastFetchAt = Scheduler::current().now();
        if (first)
            m_posts = page;
        co_return Fetched { std::move(page), false };
    } catch (...) {
        if (!mounted() || generation != m_generation)
            throw;
        const std::exception_ptr failure = std::current_exception();
        // Only a first page falls back to the cache; a later one reports its failure so the list
        // already shown stays. The cached list offers no further pages and leaves m_lastFetchAt
        // alone, so it does not count as a fresh fetch.
        if (first) {
            Posts cached = cache->getCachedFeed();
            keepNewerCounts(cached, countsAtAsk);
            if (!cached.empty()) {
                m_hasMore = false;
                m_posts = cached;
                co_return Fetched { std::move(cached), true };
            }
        }
        std::rethrow_exception(failure);
    }
}

Task<void> CommunityFeed::loadMore()
{
    if (!m_hasMore || m_loadingMore || !hasState() || state().isLoading())
        co_return;
    const auto alive = keepAlive();
    const uint64_t generation = m_generation;
    // The list shown as data already is the list (every change of it is published): publishing
    // it again would wake nobody, only copy it and compare it post by post.
    const bool shown
        = state().hasValue() && !state().hasError() && state().value()->size() == m_posts.size();
    if (!shown)
        publish(m_posts);
    m_loadingMore = true;
    try {
        Task<Fetched> fetch = fetchPage(generation);
        const Fetched fetched = co_await fetch;
        // m_loadingMore is left as it is here: whoever raised the generation has already reset it,
        // and it may by now belong to a newer load.
        if (!mounted() || generation != m_generation)
            co_return;
        m_loadingMore = false;
        m_posts.insert(m_posts.end(), fetched.page.begin(), fetched.page.end());
        tellReactions(fetched.page);
        publish(m_posts);
    } catch (...) {
        if (!mounted() || generation != m_generation)
            co_return;
        // The failure is not shown. The list stays, and m_hasMore is unchanged, so the same page
        // can be asked for again.
        m_loadingMore = false;
        publish(m_posts);
    }
}

Task<void> CommunityFeed::refresh()
{
    const auto alive = keepAlive();
    Task<std::shared_ptr<LocalCommunityCache>> opening
        = ref().readFuture(localCommunityCacheProvider);
    const std::shared_ptr<LocalCommunityCache> cache = co_await opening;
    if (!mounted())
        co_return;
    Task<void> clearing = cache->clearFeedCache();
    co_await clearing;
    if (!mounted())
        co_return;
    // Raised only once the cache is cleared; from here on, pages still under way for the old list
    // are dropped. The query stays the one last applied.
    const uint64_t generation = ++m_generation;
    m_posts.clear();
    m_hasMore = true;
    m_loadingMore = false;
    setState(AsyncValue<Posts>::loading().withPrevious(state()));
    try {
        Task<Fetched> fetch = fetchPage(generation);
        co_await fetch;
        if (mounted() && generation == m_generation) {
            tellReactions(m_posts);
            publish(m_posts);
        }
    } catch (...) {
        if (mounted() && generation == m_generation)
            setState(AsyncValue<Posts>::failed(std::current_exception()).withPrevious(state()));
    }
}

// Starts the list over for `query`. No loading state is published, so the former posts stay
// visible until the new page or an error replaces them. Without `force`, an equal query does
// nothing unless the state is missing or holds an error.
Task<void> CommunityFeed::applyFilter(CommunityFeedQuery query, bool force)
{
    if (!force && query == m_query && hasState() && !state().hasError())
        co_return;
    const auto alive = keepAlive();
    const uint64_t generation = ++m_generation;
    const auto settling = std::make_shared<Settling>();
    settling->generation = generation;
    // Set before the first wait, so a build overtaken by this call finds it and can take over its
    // outcome.
    m_settling = settling;
    m_query = std::move(query);
    m_posts.clear();
    m_hasMore = true;
    m_loadingMore = false;
    try {
        Task<Fetched> fetch = fetchPage(generation);
        co_await fetch;
        if (mounted() && generation == m_generation) {
            tellReactions(m_posts);
            publish(m_posts);
        }
    } catch (...) {
        settling->failure = std::current_exception();
        if (mounted() && generation == m_generation)
            setState(AsyncValue<Posts>::failed(settling->failure).withPrevious(state()));
    }
    // Completed on success, failure and when overtaken alike; a build waiting on it would
    // otherwise never resume.
    settling->done.complete();
}

Task<void> CommunityFeed::applyCurrentFilters()
{
    return applyFilter(queryFromFilters(), false);
}

// Reloads with the current filters when the last fetch is older than kFreshness, the state holds
// an error or `force` is set. Nothing happens before the first state or during loading.
Task<void> CommunityFeed::revalidate(bool force)
{
    if (!hasState() || state().isLoading())
        return Task<void>::ready();
    const bool fresh = m_lastFetchAt && Scheduler::current().now() - *m_lastFetchAt < kFreshness;
    if (!force && fresh && !state().hasError())
        return Task<void>::ready();
    // Forced, since the query is often unchanged and applyFilter would otherwise skip it.
    return applyFilter(queryFromFilters(), true);
}

void CommunityFeed::incrementShareCount(const QString& postId)
{
    const auto it = std::find_if(
        m_posts.begin(), m_posts.end(), [&](const auto& post) { return post.id() == postId; });
    if (it == m_posts.end())
        return;
    *it = it->copyWith({ .shareCount = it->shareCount() + 1 });
    publish(m_posts);
}

void CommunityFeed::updateReactionCounts(const QString& postId, const ReactionCounts& counts)
{
    // Remembered even for a post not listed yet: a page on its way may bring it.
    m_updatedCounts.insert(postId, { ++m_countsVersion, counts });
    bool listed = false;
    // Pages ordered by score may bring a post twice; a stale twin would tell its old counts.
    for (CommunityPostMetadata& post : m_posts) {
        if (post.id() == postId) {
            post = post.copyWith({ .reactionCounts = counts });
            listed = true;
        }
    }
    if (listed)
        publish(m_posts);
}

// Starts a forced reload without waiting for it. A failed fetch reaches watchers through the
// state, so the task's own error is read and dropped.
void CommunityFeed::invalidate()
{
    Task<void> reload = revalidate(true);
    reload.then([](const Task<void>& done) { (void)done.error(); });
}

const state::AsyncNotifierProvider<CommunityFeed> communityFeedProvider { state::Lifetime::kept };

} // namespace velmora
