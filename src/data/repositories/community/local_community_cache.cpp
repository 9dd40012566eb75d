#include "data/repositories/community/local_community_cache.h"

#include "data/models/box/model_type_adapters.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/local_plan_cache_providers.h"
#include "data/repositories/storage/box_opener.h"

#include "box_store/box/box.h"
#include "box_store/box_store.h"
#include "core/ordered_map.h"
#include "core/platform_errors.h"
#include "core/state/ref.h"

#include <QHashFunctions>

#include <algorithm>

namespace velmora {

using box_store::BoxKey;
using box_store::BoxValue;

namespace {

bool isOpen(const std::shared_ptr<box_store::Box>& box)
{
    return box && box->isOpen();
}

CommunityPostMetadata marker(const QString& queryKey)
{
    return CommunityPostMetadata({ .id = queryKey,
        .authorId = QString(),
        .authorDisplayName = QString(),
        .contentType = ContentType::strategy,
        .title = LocalCommunityCache::kMarkerTitle,
        .tacticalContext = QString(),
        .activityId = QString(),
        .createdAt = DateTime::now() });
}

} // namespace

LocalCommunityCache::LocalCommunityCache(std::shared_ptr<const BoxOpener> opener)
    : m_opener(std::move(opener))
{
}

LocalCommunityCache::~LocalCommunityCache() = default;

Task<void> LocalCommunityCache::initialize()
{
    if (m_initialized)
        co_return;
    if (!m_opener)
        throw StateError(QStringLiteral("The box opener is not set: storage has not been opened."));
    // The records' adapters may not be registered yet when the cache is the first to open.
    ModelTypeAdapters::registerAdapters(m_opener->engine());
    m_feed = m_opener->openBox(kFeedBox, QStringLiteral("CommunityPostMetadata"));
    m_posts = m_opener->openBox(kPostsBox, QStringLiteral("CommunityPost"));
    m_reactions = m_opener->openBox(kReactionsBox, QStringLiteral("String"));
    m_initialized = true;
}

Task<void> LocalCommunityCache::close()
{
    for (std::shared_ptr<box_store::Box>* box : { &m_feed, &m_posts, &m_reactions }) {
        if (isOpen(*box))
            (*box)->close();
        box->reset();
    }
    m_initialized = false;
    co_return;
}

Task<void> LocalCommunityCache::cacheFeedMetadata(
    QString queryKey, std::vector<CommunityPostMetadata> posts)
{
    if (!isOpen(m_feed))
        co_return;
    // A later post with the same id replaces the earlier one, in its place.
    OrderedMap<QString, CommunityPostMetadata> byId;
    for (CommunityPostMetadata& post : posts) {
        const QString id = post.id();
        byId.set(id, std::move(post));
    }
    std::vector<box_store::Box::Entry> entries;
    entries.reserve(byId.size() + 1);
    for (const auto& [id, post] : byId)
        entries.emplace_back(BoxKey(id), BoxValue::object(post));
    entries.emplace_back(
        BoxKey(QStringLiteral("_query_") + queryKey), BoxValue::object(marker(queryKey)));
    m_feed->putAll(entries);
}

std::vector<CommunityPostMetadata> LocalCommunityCache::getCachedFeed() const
{
    std::vector<CommunityPostMetadata> out;
    if (!isOpen(m_feed))
        return out;
    for (const BoxValue& value : m_feed->values()) {
        const auto* post = value.objectAs<CommunityPostMetadata>();
        if (post && post->title() != kMarkerTitle)
            out.push_back(*post);
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a.createdAt().microsecondsSinceEpoch > b.createdAt().microsecondsSinceEpoch;
    });
    return out;
}

Task<void> LocalCommunityCache::clearFeedCache()
{
    if (isOpen(m_feed))
        m_feed->clear();
    co_return;
}

Task<void> LocalCommunityCache::cachePost(CommunityPost post)
{
    if (!isOpen(m_posts))
        co_return;
    if (m_posts->length() >= kMaxPosts) {
        const std::vector<BoxKey> keys = m_posts->keys();
        if (!keys.empty())
            m_posts->deleteKey(keys.front());
    }
    const QString id = post.id();
    m_posts->put(BoxKey(id), BoxValue::object(std::move(post)));
}

std::optional<CommunityPost> LocalCommunityCache::getCachedPost(const QString& postId) const
{
    if (!isOpen(m_posts))
        return std::nullopt;
    const BoxValue value = m_posts->get(BoxKey(postId));
    if (const auto* post = value.objectAs<CommunityPost>())
        return *post;
    return std::nullopt;
}

Task<void> LocalCommunityCache::removeCachedPost(QString postId)
{
    if (isOpen(m_posts))
        m_posts->deleteKey(BoxKey(postId));
    if (isOpen(m_feed))
        m_feed->deleteKey(BoxKey(postId));
    co_return;
}

Task<void> LocalCommunityCache::cacheUserReaction(
    QString postId, std::optional<ReactionType> reaction)
{
    if (!isOpen(m_reactions))
        co_return;
    if (reaction)
        m_reactions->put(BoxKey(postId), BoxValue(enumName(*reaction)));
    else
        m_reactions->deleteKey(BoxKey(postId));
}

std::optional<ReactionType> LocalCommunityCache::getCachedUserReaction(const QString& postId) const
{
    if (!isOpen(m_reactions))
        return std::nullopt;
    const BoxValue value = m_reactions->get(BoxKey(postId));
    if (value.kind() != BoxValue::Kind::String)
        return std::nullopt;
    return enumFromName<ReactionType>(value.toString());
}

Task<void> LocalCommunityCache::clearAll()
{
    for (const std::shared_ptr<box_store::Box>& box : { m_feed, m_posts, m_reactions }) {
        if (isOpen(box))
            box->clear();
    }
    co_return;
}

const state::FutureProvider<std::shared_ptr<LocalCommunityCache>> localCommunityCacheProvider {
    state::Lifetime::kept,
    [](state::Ref& ref) -> Task<std::shared_ptr<LocalCommunityCache>> {
        // Nothing at start-up sets the shared opener: the one the application opened its
        // storage with serves when it is unset.
        std::shared_ptr<const BoxOpener> opener = ref.watch(boxOpenerProvider);
        if (!opener) {
            const AppReady ready = co_await ref.readFuture(appInitializationProvider);
            opener = ready.boxOpener;
        }
        auto cache = std::make_shared<LocalCommunityCache>(opener);
        co_await cache->initialize();
        ref.onDispose([cache] { cache->close(); });
        co_return cache;
    }
};

} // namespace velmora
