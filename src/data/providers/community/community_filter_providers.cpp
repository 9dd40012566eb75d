/*
 * Holds the choices that filter the community feed and search, and runs the search itself. The
 * sort, activity and content type holders start from a default, take over the stored value once
 * initialize() has read it, and write each later change back without waiting. The search text
 * holder delays a change and then hands the text to the results holder, which reads the activity
 * and content type filters, asks the repository and publishes the merged answer. A generation
 * number in the results holder, raised by each rebuild and each search, decides whether a finished
 * request may still publish.
 */
#include "data/providers/community/community_filter_providers.h"

#include "data/providers/activity_preference_provider.h"
#include "data/repositories/community/remote_community_repository.h"

#include "core/state/future_provider.h"
#include "core/state/ref.h"
#include "core/text.h"

namespace velmora {

using state::Lifetime;

namespace {

// A preference write nobody waits for; its failure goes unnoticed by design.
void fireAndForget(Task<void> write)
{
    // The state was set before the write began, so a failed write leaves the new choice in effect
    // for the holder's life.
    write.then([](const Task<void>& done) { (void)done.error(); });
}

std::shared_ptr<ActivityPreferenceManager> preferences(const state::Ref& ref)
{
    return ref.notifier(activityPreferenceProvider);
}

// Text of nothing but whitespace counts as empty, so it resets the results instead of being
// searched for.
bool isBlank(const QString& text)
{
    return trimText(text).isEmpty();
}

QStringList listOf(const OrderedSet<QString>& set)
{
    QStringList out;
    for (const QString& id : set)
        out << id;
    return out;
}

} // namespace

Task<void> CommunitySortMode::initialize()
{
    if (m_initialized)
        co_return;
    // Set before the read is awaited, so a second call made meanwhile returns at once without the
    // stored value. A read that fails is not repeated until build() clears the flag.
    m_initialized = true;
    // Lives in the coroutine frame, so the holder's members stay valid after the await. It may
    // still have been unmounted by then, hence the mounted() test before the state is touched.
    const auto alive = keepAlive();
    Task<std::optional<QString>> read = preferences(ref())->getCommunitySortMode();
    const std::optional<QString> stored = co_await read;
    // An empty optional compares unequal to the string, so with nothing stored the order stays as
    // it is.
    if (mounted() && stored == QStringLiteral("trending"))
        setState(CommunityFeedSort::trending);
}

void CommunitySortMode::toggle()
{
    const CommunityFeedSort next = state() == CommunityFeedSort::recent
        ? CommunityFeedSort::trending
        : CommunityFeedSort::recent;
    setState(next);
    // The name written here is the one initialize() compares with "trending", so renaming the
    // enumerator would lose stored choices.
    fireAndForget(preferences(ref())->setCommunitySortMode(enumName(next)));
}

Task<void> CommunityActivityFilter::initialize()
{
    if (m_initialized)
        co_return;
    m_initialized = true;
    const auto alive = keepAlive();
    try {
        Task<std::optional<QStringList>> read = preferences(ref())->getCommunityActivityFilter();
        const std::optional<QStringList> stored = co_await read;
        if (!mounted())
            co_return;
        // A stored empty list is a choice too: it gives the empty set and does not fall through to
        // the user's own sport.
        if (stored) {
            OrderedSet<QString> ids;
            for (const QString& id : *stored)
                ids.insert(id);
            setState(std::move(ids));
            co_return;
        }
        // Never chosen: start with the user's own sport, when there is one.
        const auto selected = ref().read(activityPreferenceProvider);
        // Two levels: the outer one is empty while the preference has no value, the inner one when
        // no activity is selected. Either leaves the set as it is.
        if (selected.value() && *selected.value()) {
            OrderedSet<QString> own;
            own.insert(**selected.value());
            // Shown but not stored, so until setFilter() writes a set, the next initialization
            // starts again from whichever activity is selected then.
            setState(std::move(own));
        }
    } catch (...) {
        // The set stays as it was.
    }
}

void CommunityActivityFilter::setFilter(OrderedSet<QString> activityIds)
{
    // Copied out first, because the next line moves the set into the state.
    const QStringList ids = listOf(activityIds);
    setState(std::move(activityIds));
    fireAndForget(preferences(ref())->setCommunityActivityFilter(ids));
}

Task<void> CommunityContentTypeFilter::initialize()
{
    if (m_initialized)
        co_return;
    m_initialized = true;
    const auto alive = keepAlive();
    Task<std::optional<QString>> read = preferences(ref())->getCommunityContentTypeFilter();
    const std::optional<QString> stored = co_await read;
    if (!mounted() || !stored)
        co_return;
    // A stored name that matches neither type leaves the filter unchanged.
    for (const ContentType type : { ContentType::strategy, ContentType::exercise }) {
        if (*stored == enumName(type)) {
            setState(type);
            break;
        }
    }
}

void CommunityContentTypeFilter::setFilter(std::optional<ContentType> contentType)
{
    setState(contentType);
    fireAndForget(preferences(ref())->setCommunityContentTypeFilter(
        contentType ? std::optional<QString>(enumName(*contentType)) : std::nullopt));
}

QString CommunitySearchText::build()
{
    ref().onDispose([this] { m_debounce.cancel(); });
    return QString();
}

void CommunitySearchText::setSearchText(QString text)
{
    setState(text);
    // Cancelled for blank text too, or a search armed by the earlier text would run after the
    // reset. With changes at 0 ms and 300 ms, only the second text is searched, at 700 ms.
    m_debounce.cancel();
    if (isBlank(text)) {
        ref().invalidate(communitySearchResultsProvider);
        return;
    }
    // The callback runs after this function has returned, so it owns a copy of the ref and looks
    // the results holder up only when the timer fires.
    const state::Ref held = ref();
    m_debounce = Scheduler::current().singleShot(kDebounce, [held, text] {
        Task<void> search = held.notifier(communitySearchResultsProvider)->search(text);
        search.then([](const Task<void>& done) { (void)done.error(); });
    });
}

void CommunitySearchText::clear()
{
    m_debounce.cancel();
    setState(QString());
    ref().invalidate(communitySearchResultsProvider);
}

CommunitySearchState CommunitySearchResults::build()
{
    // A reset drops whatever a running search or page would still publish.
    ++m_generation;
    m_loadingMore = false;
    return CommunitySearchState::data(std::nullopt);
}

std::function<bool()> CommunitySearchResults::stillWanted(uint64_t generation) const
{
    // Held weakly, so a predicate the repository keeps does not prolong the holder's life. The
    // expiry test must come first, since the other two go through this.
    const std::weak_ptr<const void> held = keepAlive();
    return [this, held, generation] {
        return !held.expired() && mounted() && generation == m_generation;
    };
}

Task<void> CommunitySearchResults::search(QString text)
{
    // Raised before the blank test, so blank text also supersedes a search that is still running.
    const uint64_t generation = ++m_generation;
    if (isBlank(text)) {
        setState(CommunitySearchState::data(std::nullopt));
        co_return;
    }
    const auto alive = keepAlive();
    setState(CommunitySearchState::loading().withPrevious(state()));
    try {
        // The filters are read, not watched: changing one neither rebuilds this holder nor repeats
        // the search, and takes effect with the next request.
        const OrderedSet<QString> activities = ref().read(communityActivityFilterProvider);
        const std::optional<ContentType> contentType
            = ref().read(communityContentTypeFilterProvider);
        const std::shared_ptr<RemoteCommunityRepository> repository
            = ref().read(remoteCommunityRepositoryProvider);
        const CommunityFeedQuery query { .activityFilter = activities,
            .contentTypeFilter = contentType,
            .searchText = text,
            .pageSize = kPageSize,
            .sort = CommunityFeedSort::recent };
        // The three start together.
        Task<std::vector<CommunityPostMetadata>> posts
            = repository->searchPosts(query, stillWanted(generation));
        Task<std::vector<AuthorSearchResult>> authors
            = repository->searchAuthors(text, stillWanted(generation));
        Task<std::vector<TagSearchResult>> tags = repository->searchTags(text);
        CommunitySearchData data;
        // Any of the three failing throws here and discards the others' answers, so the state
        // becomes the error and not a partial result.
        data.posts = co_await posts;
        data.authors = co_await authors;
        data.tags = co_await tags;
        if (!data.tags.empty()) {
            QStringList names;
            for (const TagSearchResult& tag : data.tags)
                names << tag.tag;
            Task<std::vector<CommunityPostMetadata>> byTags
                = repository->fetchPostsByTags(names, activities, contentType);
            const std::vector<CommunityPostMetadata> tagged = co_await byTags;
            // insert() is true only for an id not yet in the set, which drops repeats within the
            // tagged posts as well. Found a, b and tagged b, c, c give a, b, c.
            OrderedSet<QString> seen;
            for (const CommunityPostMetadata& post : data.posts)
                seen.insert(post.id());
            for (const CommunityPostMetadata& post : tagged) {
                if (seen.insert(post.id()))
                    data.posts.push_back(post);
            }
        }
        data.hasMore = static_cast<int64_t>(data.posts.size()) >= kPageSize;
        if (mounted() && generation == m_generation)
            setState(CommunitySearchState::data(std::move(data)));
    } catch (...) {
        if (mounted() && generation == m_generation)
            setState(CommunitySearchState::failed(std::current_exception()).withPrevious(state()));
    }
}

Task<void> CommunitySearchResults::loadMore()
{
    const CommunitySearchState current = state();
    // The outer optional is empty without a value, the inner one when no search has been made;
    // neither has a page to continue.
    if (m_loadingMore || current.isLoading() || current.hasError() || !current.value()
        || !*current.value())
        co_return;
    const CommunitySearchData result = **current.value();
    if (!result.hasMore || result.posts.empty())
        co_return;
    // Taken without raising it: a new search supersedes this page, but loading a page does not
    // supersede a search.
    const uint64_t generation = m_generation;
    const auto alive = keepAlive();
    m_loadingMore = true;
    const CommunityFeedQuery query { .activityFilter = ref().read(communityActivityFilterProvider),
        .contentTypeFilter = ref().read(communityContentTypeFilterProvider),
        .searchText = ref().read(communitySearchTextProvider),
        .cursor = result.posts.back().createdAt(),
        .pageSize = kPageSize,
        .sort = CommunityFeedSort::recent };
    std::vector<CommunityPostMetadata> page;
    try {
        Task<std::vector<CommunityPostMetadata>> next
            = ref()
                  .read(remoteCommunityRepositoryProvider)
                  ->searchPosts(query, stillWanted(generation));
        page = co_await next;
    } catch (...) {
        // Without this a single failed page would block further loading until a rebuild.
        if (mounted())
            m_loadingMore = false;
        throw;
    }
    if (!mounted())
        co_return;
    // Cleared before the generation test, because search() does not reset the flag and a
    // superseded page would otherwise keep it set.
    m_loadingMore = false;
    if (generation != m_generation)
        co_return;
    std::vector<CommunityPostMetadata> posts = result.posts;
    posts.insert(posts.end(), page.begin(), page.end());
    // A full page suggests another: 20 posts give true, 19 give false. If exactly 20 were left,
    // one more load brings an empty page and ends the paging.
    const bool more = static_cast<int64_t>(page.size()) >= kPageSize;
    setState(CommunitySearchState::data(
        result.copyWith({ .posts = std::move(posts), .hasMore = more })));
}

const state::NotifierProvider<CommunitySortMode> communitySortModeProvider { Lifetime::kept };
const state::NotifierProvider<CommunityActivityFilter> communityActivityFilterProvider {
    Lifetime::kept
};
const state::NotifierProvider<CommunityContentTypeFilter> communityContentTypeFilterProvider {
    Lifetime::kept
};
const state::StateProvider<std::optional<QString>> communityEventTagFilterProvider {
    Lifetime::autoDispose, std::optional<QString>()
};
const state::NotifierProvider<CommunitySearchText> communitySearchTextProvider {
    Lifetime::autoDispose
};
const state::NotifierProvider<CommunitySearchResults> communitySearchResultsProvider {
    Lifetime::autoDispose
};

} // namespace velmora
