#include "data/repositories/community/local_community_cache.h"

#include "data/repositories/storage/box_opener.h"

#include "../storage_test_support.h"

namespace velmora {
namespace {

using testing::at;
using testing::await;

CommunityPostMetadata listed(
    const QString& id, const char* createdAt, const QString& activity = QStringLiteral("rugby"))
{
    return CommunityPostMetadata({ .id = id,
        .title = QStringLiteral("Post ") + id,
        .activityId = activity,
        .createdAt = at(createdAt) });
}

CommunityPost full(const QString& id)
{
    return CommunityPost({ .id = id,
        .title = QStringLiteral("Post ") + id,
        .strategyData = JsonMap(Json { { "id", id.toStdString() } }),
        .createdAt = at("2025-01-01T00:00:00.000Z") });
}

QStringList idsOf(const std::vector<CommunityPostMetadata>& posts)
{
    QStringList ids;
    for (const auto& p : posts)
        ids << p.id();
    return ids;
}

class CommunityCacheTest : public testing::StorageTest {
protected:
    std::unique_ptr<LocalCommunityCache> openCache()
    {
        auto cache
            = std::make_unique<LocalCommunityCache>(std::make_shared<const BoxOpener>(opener()));
        await(cache->initialize());
        return cache;
    }
};

TEST_F(CommunityCacheTest, FeedPagesOfEveryQueryMixNewestFirstWithoutMarkers)
{
    auto cache = openCache();
    await(cache->cacheFeedMetadata(QStringLiteral("rugby,strategy_recent"),
        { listed("a", "2025-01-01T10:00:00.000Z"), listed("b", "2025-01-03T10:00:00.000Z"),
            listed("a", "2025-01-02T10:00:00.000Z") }));
    await(cache->cacheFeedMetadata(QStringLiteral("soccer,strategy_recent"),
        { listed("c", "2025-01-04T10:00:00.000Z", "soccer") }));
    EXPECT_EQ(idsOf(cache->getCachedFeed()), (QStringList { "c", "b", "a" }));
    EXPECT_EQ(cache->getCachedFeed()[2].createdAt(), at("2025-01-02T10:00:00.000Z"));

    await(cache->cachePost(full("a")));
    await(cache->cacheUserReaction("a", ReactionType::fire));
    await(cache->clearFeedCache());
    EXPECT_TRUE(cache->getCachedFeed().empty());
    EXPECT_EQ(cache->getCachedPost("a"), full("a"));
    EXPECT_EQ(cache->getCachedUserReaction("a"), ReactionType::fire);

    // An edited own post leaves both the posts and the feed.
    await(cache->cacheFeedMetadata("k", { listed("a", "2025-01-01T10:00:00.000Z") }));
    await(cache->removeCachedPost("a"));
    EXPECT_FALSE(cache->getCachedPost("a"));
    EXPECT_TRUE(cache->getCachedFeed().empty());

    await(cache->cacheUserReaction("a", std::nullopt));
    EXPECT_FALSE(cache->getCachedUserReaction("a"));
}

TEST_F(CommunityCacheTest, FullPostsAreBoundedAndEverythingSurvivesARestart)
{
    auto cache = openCache();
    for (int i = 10; i < 60; ++i)
        await(cache->cachePost(full(QStringLiteral("p%1").arg(i))));
    await(cache->cachePost(full("p99")));
    EXPECT_FALSE(cache->getCachedPost("p10")); // the smallest key goes
    EXPECT_TRUE(cache->getCachedPost("p99"));
    // Caching one of the fifty again also drops the smallest first.
    await(cache->cachePost(full("p30")));
    EXPECT_FALSE(cache->getCachedPost("p11"));
    EXPECT_TRUE(cache->getCachedPost("p30"));
    EXPECT_TRUE(cache->getCachedPost("p12"));

    await(cache->cacheFeedMetadata("k", { listed("f", "2025-01-01T10:00:00.000Z") }));
    await(cache->cacheUserReaction("f", ReactionType::love));
    await(cache->close());
    EXPECT_FALSE(cache->isInitialized());
    EXPECT_TRUE(cache->getCachedFeed().empty()); // a closed cache answers empty
    await(cache->cachePost(full("ignored")));

    restart();
    cache = openCache();
    EXPECT_EQ(idsOf(cache->getCachedFeed()), QStringList { "f" });
    EXPECT_EQ(cache->getCachedUserReaction("f"), ReactionType::love);
    EXPECT_EQ(cache->getCachedPost("p99"), full("p99"));
    EXPECT_FALSE(cache->getCachedPost("ignored"));
    int kept = 0;
    for (int i = 10; i < 100; ++i)
        kept += cache->getCachedPost(QStringLiteral("p%1").arg(i)) ? 1 : 0;
    EXPECT_EQ(kept, 49); // the test is made before every write, even of a post already there

    await(cache->clearAll());
    EXPECT_TRUE(cache->getCachedFeed().empty());
    EXPECT_FALSE(cache->getCachedPost("p99"));
    EXPECT_FALSE(cache->getCachedUserReaction("f"));

    LocalCommunityCache unopened(std::make_shared<const BoxOpener>(opener()));
    await(unopened.cacheUserReaction("x", ReactionType::fire));
    EXPECT_FALSE(unopened.getCachedUserReaction("x"));
}

} // namespace
} // namespace velmora
