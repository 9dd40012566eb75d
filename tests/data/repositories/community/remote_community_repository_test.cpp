#include "data/repositories/community/remote_community_repository.h"

#include "data/repositories/remote/standin_backend.h"

#include "core/errors/community_exceptions.h"
#include "core/network/health/network_health_monitor.h"
#include "core/network/retry/retry_policy.h"
#include "data/network/executor/request_executor.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <functional>

namespace velmora::testing {
namespace {

QString uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString sqlText(const QString& text)
{
    QString out = text;
    return u'\'' + out.replace(u'\'', QStringLiteral("''")) + u'\'';
}

struct Seed {
    QString title = QStringLiteral("Press");
    QString context = QString();
    QString handle = QString(); // the author's handle when empty
    QString createdAt = QStringLiteral("2024-01-01T00:00:00Z");
    QString tags = QStringLiteral("{}");
    QString moderation = QStringLiteral("visible");
    QString reactions = QStringLiteral("{}");
    int64_t views = 0;
    QString activity = QStringLiteral("rugby");
    QString strategyData = QStringLiteral("{\"id\":\"seeded\"}");
    bool deleted = false;
};

class RemoteCommunityRepositoryTest : public StandinBackendTest {
protected:
    void SetUp() override
    {
        StandinBackendTest::SetUp();
        handle = setHandle(*device);
        repo = std::make_unique<RemoteCommunityRepository>(device->backend(), nullptr);
    }

    QString setHandle(Device& d)
    {
        const QString h = QStringLiteral("h") + d.userId.left(8);
        (void)await(d.client->rpc(
            QStringLiteral("set_user_handle"), Json { { "p_handle", h.toStdString() } }));
        return h;
    }

    // A post row of `author` written as the database owner; its id.
    QString seed(const Device& author, const QString& authorHandle, const Seed& s)
    {
        const QString id = uuid();
        ownerSql(QStringLiteral(
            "INSERT INTO public.community_posts (id, author_id, author_display_name, "
            "author_handle, content_type, activity_id, title, tactical_context, strategy_data, "
            "tags, reaction_counts, view_count, moderation_state, moderation_reason, created_at, "
            "deleted_at) VALUES ('%1', '%2', 'Coach %3', %4, 'strategy', %5, %6, %7, %8, '%9', "
            "'%10', %11, '%12', %13, '%14', %15)")
                     .arg(id, author.userId, authorHandle,
                         sqlText(s.handle.isEmpty() ? authorHandle : s.handle), sqlText(s.activity),
                         sqlText(s.title), sqlText(s.context), sqlText(s.strategyData), s.tags)
                     .arg(s.reactions)
                     .arg(s.views)
                     .arg(s.moderation,
                         s.moderation == QLatin1String("visible") ? QStringLiteral("NULL")
                                                                  : QStringLiteral("'seeded'"),
                         s.createdAt,
                         s.deleted ? QStringLiteral("now()") : QStringLiteral("NULL")));
        return id;
    }
    QString seed(const Seed& s) { return seed(*device, handle, s); }

    static QStringList idsOf(const std::vector<CommunityPostMetadata>& posts)
    {
        QStringList out;
        for (const auto& p : posts)
            out << p.id();
        return out;
    }
    static QStringList titlesOf(const std::vector<CommunityPostMetadata>& posts)
    {
        QStringList out;
        for (const auto& p : posts)
            out << p.title();
        return out;
    }

    QString handle;
    std::unique_ptr<RemoteCommunityRepository> repo;
};

struct Failure {
    QString type;
    QString message;
    QString code;
};

Failure failureFrom(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CommunityException& e) {
        return { e.typeName(), e.message(), e.code().value_or(QString()) };
    } catch (const std::exception& e) {
        return { QStringLiteral("other"), QString::fromUtf8(e.what()), {} };
    }
}

TEST_F(RemoteCommunityRepositoryTest, FeedPagesCursorTrendingAndAuthorViews)
{
    for (int i = 0; i < 23; ++i) {
        seed({ .title = QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')),
            .createdAt = QStringLiteral("2024-01-01T00:00:%1Z").arg(i, 2, 10, QLatin1Char('0')) });
    }
    control("DELETE", "/journal");
    const auto page
        = await(repo->fetchFeedMetadata({ .authorHandleFilter = handle, .pageSize = 5 }));
    ASSERT_EQ(page.size(), 20u);
    EXPECT_EQ(page.front().title(), QStringLiteral("p22"));
    EXPECT_EQ(page.back().title(), QStringLiteral("p03"));
    EXPECT_FALSE(page.front().authorId()); // lists do not select it
    const auto requests = journal("/rest/v1/community_posts", "GET");
    ASSERT_EQ(requests.size(), 1u);
    const std::string target = requests[0].value("target", "");
    EXPECT_EQ(target.find("strategy_data"), std::string::npos) << target;
    EXPECT_NE(target.find("limit=20"), std::string::npos) << target;
    EXPECT_NE(target.find("moderation_state=eq.visible"), std::string::npos) << target;

    // A post at the very instant of the page's last one is not on the next page either.
    seed({ .title = QStringLiteral("twin"), .createdAt = QStringLiteral("2024-01-01T00:00:03Z") });
    const auto next = await(repo->fetchFeedMetadata(
        { .authorHandleFilter = handle, .cursor = page.back().createdAt() }));
    EXPECT_EQ(titlesOf(next), (QStringList { "p02", "p01", "p00" }));

    // Trending orders one page by score; equal scores keep newest first.
    auto other = otherAccount();
    const QString otherHandle = setHandle(*other);
    const std::pair<int64_t, const char*> scores[]
        = { { 3, "a" }, { 9, "b" }, { 9, "c" }, { 1, "d" } };
    int second = 50;
    for (const auto& [views, title] : scores) {
        seed(*other, otherHandle,
            { .title = QString::fromLatin1(title),
                .createdAt = QStringLiteral("2024-02-01T00:00:%1Z").arg(second--),
                .views = views });
    }
    const auto trending = await(repo->fetchFeedMetadata(
        { .authorHandleFilter = otherHandle, .sort = CommunityFeedSort::trending }));
    EXPECT_EQ(titlesOf(trending), (QStringList { "b", "c", "a", "d" }));

    // By author id the author sees hidden and removed posts with their reasons; by handle only
    // visible ones.
    const QString hidden = seed({ .title = QStringLiteral("hidden"),
        .createdAt = QStringLiteral("2025-01-01T00:00:00Z"),
        .moderation = QStringLiteral("hidden") });
    seed({ .title = QStringLiteral("removed"),
        .createdAt = QStringLiteral("2025-01-02T00:00:00Z"),
        .moderation = QStringLiteral("removed") });
    seed({ .title = QStringLiteral("gone"),
        .createdAt = QStringLiteral("2025-01-03T00:00:00Z"),
        .deleted = true });
    const auto own = await(repo->fetchFeedMetadata({ .authorIdFilter = device->userId }));
    ASSERT_GE(own.size(), 2u);
    EXPECT_EQ(own[0].title(), QStringLiteral("removed"));
    EXPECT_EQ(own[0].moderationState(), ModerationState::removed);
    EXPECT_EQ(own[1].id(), hidden);
    EXPECT_EQ(own[1].moderationReason(), QStringLiteral("seeded"));
    const auto byHandle = await(repo->fetchFeedMetadata({ .authorHandleFilter = handle }));
    EXPECT_EQ(byHandle.front().title(), QStringLiteral("p22"));

    // Filters: activity set, content type, event tag.
    const QString soccer = seed({ .title = QStringLiteral("soccer"),
        .createdAt = QStringLiteral("2024-03-01T00:00:00Z"),
        .activity = QStringLiteral("soccer") });
    const auto filtered = await(repo->fetchFeedMetadata({ .activityFilter = { "soccer", "hockey" },
        .contentTypeFilter = ContentType::strategy,
        .authorHandleFilter = handle }));
    EXPECT_EQ(idsOf(filtered), QStringList { soccer });
    EXPECT_TRUE(await(repo->fetchFeedMetadata({ .eventTagFilter = QStringLiteral("cup"),
                          .authorHandleFilter = handle }))
                    .empty());
}

TEST_F(RemoteCommunityRepositoryTest, SearchesMatchTheTextLiterally)
{
    const char* titles[] = { "50% press", "500 press", "a,b(c)\"d\\e", "abcde", "plain", "x*y" };
    int second = 10;
    for (const char* title : titles) {
        seed({ .title = QString::fromUtf8(title),
            .createdAt = QStringLiteral("2024-01-01T00:00:%1Z").arg(second++) });
    }
    struct Case {
        const char* text;
        QStringList titles;
    };
    const Case cases[] = {
        { "%", { "50% press" } },
        { "0%", { "50% press" } },
        { "a,b(c)\"d\\e", { "a,b(c)\"d\\e" } },
        { "b(c", { "a,b(c)\"d\\e" } },
        { "\"d\\", { "a,b(c)\"d\\e" } },
        { "PRESS", { "500 press", "50% press" } },
        { "a_c", {} },
        // The protocol reads "*" as a wildcard: it still matches only itself.
        { "*", { "x*y" } },
        { "X*Y", { "x*y" } },
        { "a*c", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto found = await(repo->searchPosts(
            { .activityFilter = { "rugby" }, .searchText = QString::fromUtf8(c.text) }));
        QStringList mine;
        for (const auto& p : found) {
            if (p.authorHandle() == handle)
                mine << p.title();
        }
        EXPECT_EQ(mine, c.titles);
    }
    // The handle is searched too, "@" dropped.
    const auto byHandle = await(repo->searchPosts({ .searchText = u'@' + handle }));
    EXPECT_EQ(byHandle.size(), 6u);

    // Authors: "@" dropped, "_" only an underscore; five handles with the most rows.
    const QString tag = QStringLiteral("x") + uuid().left(6);
    const QString under = tag + QStringLiteral("a_b");
    const QString near = tag + QStringLiteral("axb");
    const int rows[] = { 1, 3, 2, 5, 4, 1, 6 };
    for (int i = 0; i < 7; ++i) {
        for (int r = 0; r < rows[i]; ++r) {
            seed({ .handle = i == 0 ? under
                    : i == 1        ? near
                                    : tag + QString::number(i),
                .createdAt = QStringLiteral("2024-05-01T00:%1:%2Z").arg(i + 10).arg(r + 10) });
        }
    }
    EXPECT_TRUE(await(repo->searchAuthors(tag + QStringLiteral("*"))).empty())
        << "no handle holds a star";
    const auto underscored = await(repo->searchAuthors(u'@' + under));
    ASSERT_EQ(underscored.size(), 1u);
    EXPECT_EQ(underscored[0].handle, under);
    const auto five = await(repo->searchAuthors(tag));
    QStringList handles;
    for (const auto& a : five)
        handles << a.handle + u':' + QString::number(a.postCount);
    EXPECT_EQ(
        handles, (QStringList { tag + "6:6", tag + "3:5", tag + "4:4", near + ":3", tag + "2:2" }));
    EXPECT_EQ(five[3].displayName, QStringLiteral("Coach ") + handle);

    // Tags, and posts by tags (quotes removed, commas and braces literal).
    seed({ .title = QStringLiteral("tagged"),
        .tags = QStringLiteral("{\"") + tag + QStringLiteral("-x\",\"a,b}\"}") });
    const auto tags = await(repo->searchTags(tag));
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].usageCount, 1);
    EXPECT_EQ(titlesOf(await(repo->fetchPostsByTags({ "a,b}" }, {}, std::nullopt))),
        QStringList { "tagged" });
    EXPECT_EQ(titlesOf(await(repo->fetchPostsByTags({ "\"a,b}\"" }, {}, ContentType::strategy))),
        QStringList { "tagged" });
    EXPECT_TRUE(await(repo->fetchPostsByTags({ "a,b}" }, {}, ContentType::exercise)).empty());
    control("DELETE", "/journal");
    EXPECT_TRUE(await(repo->fetchPostsByTags({}, {}, std::nullopt)).empty());
    EXPECT_TRUE(journal("/rest/v1/").empty());
}

// A "*" reaches the backend as a one-character wildcard; the rows it matches that do not hold
// the text itself must not hide an older match or stop the paging.
TEST_F(RemoteCommunityRepositoryTest, AStarSearchLooksPastAPageOfNearMisses)
{
    const QString tag = QStringLiteral("s") + uuid().left(6);
    const QString star = tag + QStringLiteral(" x*y");
    // Oldest first: the match, then 21 near misses, then 25 more matches between 30 near misses.
    seed({ .title = QStringLiteral("Press ") + star,
        .createdAt = QStringLiteral("2024-06-01T00:00:00Z") });
    int minute = 1;
    auto at = [&] {
        const int m = minute++;
        return QStringLiteral("2024-06-01T%1:%2:00Z")
            .arg(m / 60, 2, 10, QLatin1Char('0'))
            .arg(m % 60, 2, 10, QLatin1Char('0'));
    };
    for (int i = 0; i < 21; ++i)
        seed({ .title = tag + QStringLiteral(" x-y"), .createdAt = at() });
    const auto one = await(repo->searchPosts({ .searchText = star }));
    EXPECT_EQ(titlesOf(one), QStringList { QStringLiteral("Press ") + star });
    // A search no longer wanted (a later keystroke replaced it) reads no page past the first.
    int asked = 0;
    const auto stopped = await(repo->searchPosts({ .searchText = star }, [&asked] {
        ++asked;
        return false;
    }));
    EXPECT_TRUE(stopped.empty()) << "the match lies behind the first page";
    EXPECT_EQ(asked, 1);

    for (int i = 0; i < 55; ++i) {
        seed({ .title = i % 2 == 0 && i < 50 ? tag + QStringLiteral(" x*y #") + QString::number(i)
                                             : tag + QStringLiteral(" x+y"),
            .createdAt = at() });
    }
    // 26 matches in all: a full first page, then the other six.
    const auto first = await(repo->searchPosts({ .searchText = star }));
    ASSERT_EQ(first.size(), 20u);
    for (const auto& post : first)
        EXPECT_TRUE(post.title().contains(star)) << post.title().toStdString();
    const auto rest
        = await(repo->searchPosts({ .searchText = star, .cursor = first.back().createdAt() }));
    EXPECT_EQ(rest.size(), 6u);
    EXPECT_EQ(rest.back().title(), QStringLiteral("Press ") + star);

    // Authors: a handle with a star behind more than 100 newer rows of a near miss.
    seed({ .handle = tag + QStringLiteral("a*b"), .createdAt = at() });
    for (int i = 0; i < 101; ++i)
        seed({ .handle = tag + QStringLiteral("a-b"), .createdAt = at() });
    const auto authors = await(repo->searchAuthors(u'@' + tag + QStringLiteral("a*b")));
    ASSERT_EQ(authors.size(), 1u);
    EXPECT_EQ(authors[0].handle, tag + QStringLiteral("a*b"));
    EXPECT_EQ(authors[0].postCount, 1);
    // The backend was asked with its own wildcard only: no escape of ours for the star.
    for (const Json& request : journal("/rest/v1/community_posts", "GET")) {
        const std::string target = request.value("target", "");
        EXPECT_EQ(target.find("\\*"), std::string::npos) << target;
    }
}

// The row rules answer a change of another author's post with no row: that is no success.
TEST_F(RemoteCommunityRepositoryTest, RefusedWritesAreReported)
{
    auto other = otherAccount();
    const QString otherHandle = setHandle(*other);
    const QString theirs = seed(*other, otherHandle, { .title = QStringLiteral("theirs") });
    const struct {
        const char* name;
        std::function<Task<void>()> call;
        const char* message;
    } cases[] = {
        { "edit", [&] { return repo->updatePostMetadata(theirs, "mine now", "c", {}); },
            "Failed to update post: no post was changed" },
        { "unpublish", [&] { return repo->softDeletePost(theirs); },
            "Failed to unpublish: no post was changed" },
        { "edit of no post", [&] { return repo->updatePostMetadata(uuid(), "t", "c", {}); },
            "Failed to update post: no post was changed" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Failure f = failureFrom(failureOf(c.call()));
        EXPECT_EQ(f.type, QStringLiteral("CommunityFetchException"));
        EXPECT_EQ(f.message, QString::fromLatin1(c.message));
    }
    const auto row = await(repo->fetchPost(theirs));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->title(), QStringLiteral("theirs"));
    EXPECT_FALSE(row->deletedAt());

    // The author's own edit still goes through.
    const QString mine = seed({ .title = QStringLiteral("mine") });
    (void)await(repo->updatePostMetadata(mine, "renamed", "c", {}));
    EXPECT_EQ(await(repo->fetchPost(mine))->title(), QStringLiteral("renamed"));
}

TEST_F(RemoteCommunityRepositoryTest, ErrorsOfflineGateAndQuietCalls)
{
    const QString id = seed({});
    struct Case {
        const char* name;
        std::function<Task<void>()> call;
        const char* type; // null: the call succeeds quietly
        const char* prefix;
    };
    auto run = [](auto task) -> Task<void> { (void)co_await task; };
    RemoteCommunityRepository& r = *repo;
    const std::vector<Case> cases = {
        { "feed", [&] { return run(r.fetchFeedMetadata({})); }, "CommunityFetchException",
            "Failed to fetch feed: " },
        { "public post", [&] { return run(r.fetchPublicPost(id)); }, "CommunityFetchException",
            "Failed to fetch post: " },
        { "post", [&] { return run(r.fetchPost(id)); }, "CommunityFetchException",
            "Failed to fetch post: " },
        { "authors", [&] { return run(r.searchAuthors("x")); }, "CommunityFetchException",
            "Failed to search authors: " },
        { "posts", [&] { return run(r.searchPosts({})); }, "CommunityFetchException",
            "Failed to search posts: " },
        { "profile", [&] { return run(r.fetchUserProfile(device->userId)); },
            "CommunityFetchException", "Failed to fetch profile: " },
        { "unpublish", [&] { return r.softDeletePost(id); }, "CommunityFetchException",
            "Failed to unpublish: " },
        { "edit", [&] { return r.updatePostMetadata(id, "t", "c", {}); }, "CommunityFetchException",
            "Failed to update post: " },
        { "insert",
            [&] {
                return r.uploadPost(CommunityPost({ .id = uuid(),
                    .authorId = device->userId,
                    .title = QStringLiteral("t"),
                    .createdAt = DateTime::nowUtc() }));
            },
            "CommunityPublishException", "Failed to publish: " },
        { "tags by post", [&] { return run(r.fetchPostsByTags({ "a" }, {}, std::nullopt)); },
            nullptr, nullptr },
        { "count", [&] { return run(r.fetchCommunityPostCount(device->userId)); }, nullptr,
            nullptr },
        { "other profile", [&] { return run(r.fetchOtherUserProfile(handle)); }, nullptr, nullptr },
        { "thumbnail play", [&] { return run(r.fetchThumbnailStrategy(id)); }, nullptr, nullptr },
        { "thumbnail plays", [&] { return run(r.fetchBatchThumbnailStrategies({ id })); }, nullptr,
            nullptr },
        { "thumbnail address", [&] { return r.updatePostThumbnail(id, "https://x"); }, nullptr,
            nullptr },
        { "thumbnail removal", [&] { return r.deleteCommunityThumbnail(id, device->userId); },
            nullptr, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control("DELETE", "/faults");
        fault({ { "kind", "status" }, { "status", 400 }, { "path_prefix", "/" },
            { "body", R"({"code":"42703","message":"column does not exist"})" } });
        Task<void> task = c.call();
        if (!c.type) {
            EXPECT_TRUE(pumpUntilReady(task));
            EXPECT_TRUE(task.hasValue());
            continue;
        }
        const Failure f = failureFrom(failureOf(std::move(task)));
        EXPECT_EQ(f.type, QString::fromLatin1(c.type));
        EXPECT_EQ(
            f.message, QString::fromLatin1(c.prefix) + QStringLiteral("column does not exist"));
        EXPECT_EQ(f.code, QStringLiteral("42703"));
    }
    control("DELETE", "/faults");
    fault({ { "kind", "status" }, { "status", 400 }, { "path_prefix", "/rest/v1/rpc/" },
        { "body", R"({"code":"42501","message":"Reaction not allowed"})" } });
    Failure f = failureFrom(failureOf(repo->upsertReaction(id)));
    EXPECT_EQ(f.type, QStringLiteral("CommunityReactionException"));
    EXPECT_EQ(f.message, QStringLiteral("Failed to react: Reaction not allowed"));
    EXPECT_EQ(f.code, QStringLiteral("42501"));
    f = failureFrom(failureOf(repo->searchTags("x")));
    EXPECT_EQ(f.message, QStringLiteral("Failed to search tags: Reaction not allowed"));
    EXPECT_TRUE(await(repo->batchGetUserReactions({ id })).isEmpty());
    (void)await(repo->incrementViews(id));
    control("DELETE", "/faults");

    // Offline: every gated call fails at once without a request, the count too; counters and the
    // reaction lookup do nothing.
    device->online = false;
    control("DELETE", "/journal");
    const std::vector<std::function<Task<void>()>> gated = { [&] {
                                                                return run(r.fetchFeedMetadata({}));
                                                            },
        [&] { return run(r.fetchPublicPost(id)); }, [&] { return run(r.fetchPost(id)); },
        [&] { return run(r.upsertReaction(id)); }, [&] { return run(r.searchTags("x")); },
        [&] { return run(r.searchAuthors("x")); }, [&] { return run(r.searchPosts({})); },
        [&] { return run(r.fetchPostsByTags({}, {}, std::nullopt)); },
        [&] { return run(r.fetchUserProfile(id)); },
        [&] { return run(r.fetchCommunityPostCount(id)); },
        [&] { return run(r.fetchOtherUserProfile(handle)); },
        [&] { return run(r.fetchThumbnailStrategy(id)); },
        [&] { return run(r.fetchBatchThumbnailStrategies({})); },
        [&] { return r.uploadPost(CommunityPost()); },
        [&] { return run(r.uploadCommunityThumbnail("/nonexistent", id)); },
        [&] { return r.updatePostThumbnail(id, "u"); },
        [&] { return r.deleteCommunityThumbnail(id, id); }, [&] { return r.softDeletePost(id); },
        [&] { return r.updatePostMetadata(id, "t", "c", {}); } };
    for (std::size_t i = 0; i < gated.size(); ++i) {
        SCOPED_TRACE(i);
        std::exception_ptr error;
        try {
            Task<void> task = gated[i]();
            EXPECT_TRUE(pumpUntilReady(task));
            error = task.error();
        } catch (...) {
            error = std::current_exception();
        }
        ASSERT_TRUE(error);
        const Failure offline = failureFrom(error);
        EXPECT_EQ(offline.message, QStringLiteral("Network unavailable"));
        EXPECT_EQ(offline.code, QStringLiteral("OFFLINE"));
    }
    (void)await(repo->incrementViews(id));
    (void)await(repo->incrementShares(id));
    EXPECT_TRUE(await(repo->batchGetUserReactions({ id })).isEmpty());
    EXPECT_TRUE(journal("/rest/v1/").empty());
}

// Each call that goes through the executor is named by its label: with the executor's network
// judged offline and no budget to wait in, it stops before any request with that label. Direct
// calls pass by the executor and reach the backend; the quiet ones stay quiet.
TEST_F(RemoteCommunityRepositoryTest, EveryCallRunsUnderItsLabelOrDirect)
{
    const QString id = seed({});
    auto monitor = std::make_shared<DefaultNetworkHealthMonitor>();
    monitor->reportInterfaceDown();
    ResilientHttpClient http;
    auto executor = std::make_shared<RequestExecutor>(monitor, &http, makeSyncRetryPolicy(),
        std::chrono::milliseconds(12000), std::chrono::milliseconds(0));
    RemoteCommunityRepository r(device->backend(), executor);
    auto run = [](auto task) -> Task<void> { (void)co_await task; };
    const struct {
        const char* label; // null: direct or quiet, the call succeeds
        std::function<Task<void>()> call;
    } cases[] = {
        { "community.fetchFeedMetadata", [&] { return run(r.fetchFeedMetadata({})); } },
        { "community.fetchPublicPost", [&] { return run(r.fetchPublicPost(id)); } },
        { "community.fetchPost", [&] { return run(r.fetchPost(id)); } },
        { "community.upsertReaction", [&] { return run(r.upsertReaction(id)); } },
        { "community.searchTags", [&] { return run(r.searchTags("x")); } },
        { "community.searchAuthors", [&] { return run(r.searchAuthors("x")); } },
        { "community.searchPosts", [&] { return run(r.searchPosts({})); } },
        { "community.fetchPostsByTags",
            [&] { return run(r.fetchPostsByTags({ "a" }, {}, std::nullopt)); } },
        { "community.uploadPost",
            [&] {
                return r.uploadPost(CommunityPost({ .id = uuid(),
                    .authorId = device->userId,
                    .title = QStringLiteral("t"),
                    .createdAt = DateTime::nowUtc() }));
            } },
        { "community.updatePostThumbnail", [&] { return r.updatePostThumbnail(id, "https://x"); } },
        { "community.softDeletePost", [&] { return r.softDeletePost(id); } },
        { "community.updatePostMetadata", [&] { return r.updatePostMetadata(id, "t", "c", {}); } },
        { nullptr, [&] { return run(r.fetchUserProfile(device->userId)); } },
        { nullptr, [&] { return run(r.fetchCommunityPostCount(device->userId)); } },
        { nullptr, [&] { return run(r.fetchOtherUserProfile(handle)); } },
        { nullptr, [&] { return r.deleteCommunityThumbnail(id, device->userId); } },
        { nullptr, [&] { return r.incrementViews(id); } },
        { nullptr, [&] { return r.incrementShares(id); } },
        { nullptr, [&] { return run(r.batchGetUserReactions({ id })); } },
        { nullptr, [&] { return run(r.fetchThumbnailStrategy(id)); } },
        { nullptr, [&] { return run(r.fetchBatchThumbnailStrategies({ id })); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label ? c.label : "direct or quiet");
        control("DELETE", "/journal");
        Task<void> task = c.call();
        ASSERT_TRUE(pumpUntilReady(task));
        if (!c.label) {
            EXPECT_TRUE(task.hasValue());
            continue;
        }
        ASSERT_TRUE(task.hasError());
        try {
            std::rethrow_exception(task.error());
        } catch (const RequestOfflineException& offline) {
            EXPECT_EQ(offline.operation(), QString::fromLatin1(c.label));
        } catch (...) {
            ADD_FAILURE() << "not stopped by the executor";
        }
        EXPECT_TRUE(journal("/rest/v1/").empty());
    }
    // The direct reads reached the backend although the executor saw no network.
    control("DELETE", "/journal");
    EXPECT_EQ(await(r.fetchCommunityPostCount(device->userId)), 1);
    EXPECT_FALSE(journal("/rest/v1/community_posts").empty());
}

TEST_F(RemoteCommunityRepositoryTest, PostsByIdCountersReactionsProfilesAndThumbnails)
{
    const QString live = seed(
        { .title = QStringLiteral("live"), .createdAt = QStringLiteral("2024-01-01T00:00:00Z") });
    seed(
        { .title = QStringLiteral("second"), .createdAt = QStringLiteral("2024-01-02T00:00:00Z") });
    seed({ .title = QStringLiteral("third"), .createdAt = QStringLiteral("2024-01-03T00:00:00Z") });
    const QString gone = seed({ .title = QStringLiteral("gone"), .deleted = true });

    const std::optional<CommunityPost> post = await(repo->fetchPost(live));
    ASSERT_TRUE(post);
    EXPECT_EQ(post->authorId(), device->userId);
    EXPECT_EQ(post->strategyData(), JsonMap(Json { { "id", "seeded" } }));
    const std::optional<CommunityPost> publicPost = await(repo->fetchPublicPost(live));
    ASSERT_TRUE(publicPost);
    EXPECT_FALSE(publicPost->authorId());
    const std::optional<CommunityPost> withdrawn = await(repo->fetchPost(gone));
    ASSERT_TRUE(withdrawn);
    EXPECT_TRUE(withdrawn->deletedAt());
    EXPECT_FALSE(await(repo->fetchPost(uuid())));

    // Counters, and the reaction toggle.
    (void)await(repo->incrementViews(live));
    (void)await(repo->incrementShares(live));
    const auto counted = await(repo->fetchPost(live));
    EXPECT_EQ(counted->viewCount(), 1);
    EXPECT_EQ(counted->shareCount(), 1);
    EXPECT_EQ(await(repo->upsertReaction(live)), (ReactionCounts { { "fire", 1 } }));
    const auto mine = await(repo->batchGetUserReactions({ live, gone, uuid() }));
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(*mine.find(live), ReactionType::fire);
    EXPECT_EQ(await(repo->upsertReaction(live)), ReactionCounts {});
    EXPECT_TRUE(await(repo->batchGetUserReactions({ live })).isEmpty());

    // Profiles.
    EXPECT_EQ(await(repo->fetchCommunityPostCount(device->userId)), 3);
    const auto other = await(repo->fetchOtherUserProfile(handle));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->userId, handle);
    EXPECT_EQ(other->strategyCount, 3);
    EXPECT_EQ(other->templateCount, 0);
    EXPECT_EQ(other->createdAt, DateTime::parse(QStringLiteral("2024-01-01T00:00:00Z")));
    EXPECT_FALSE(await(repo->fetchOtherUserProfile(QStringLiteral("nobody_here"))));
    const auto own = await(repo->fetchUserProfile(device->userId));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->handle, handle);
    EXPECT_FALSE(await(repo->fetchUserProfile(uuid())));

    // Withdrawal leaves the row for reads by id only.
    (void)await(repo->softDeletePost(live));
    EXPECT_TRUE(await(repo->fetchPost(live))->deletedAt());
    EXPECT_EQ(await(repo->fetchCommunityPostCount(device->userId)), 2);
    EXPECT_FALSE(
        idsOf(await(repo->fetchFeedMetadata({ .authorIdFilter = device->userId }))).contains(live));

    // Thumbnail plays and storage.
    const QString second = seed({ .strategyData = QStringLiteral("[1]") });
    const auto plays = await(repo->fetchBatchThumbnailStrategies({ live, second, uuid() }));
    EXPECT_EQ(plays.size(), 2u);
    EXPECT_EQ(*plays.find(second), JsonMap());
    EXPECT_EQ(await(repo->fetchThumbnailStrategy(live)), JsonMap(Json { { "id", "seeded" } }));
    EXPECT_FALSE(await(repo->fetchThumbnailStrategy(uuid())));

    QTemporaryDir dir;
    const QString file = dir.filePath("thumb.png");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("\x89PNG fake");
    }
    const QString url = await(repo->uploadCommunityThumbnail(file, second));
    EXPECT_TRUE(url.endsWith(device->userId + u'/' + second + QStringLiteral("/thumbnail.png")))
        << url.toStdString();
    (void)await(repo->updatePostThumbnail(second, url));
    EXPECT_EQ(await(repo->fetchPost(second))->thumbnailUrl(), url);
    (void)await(repo->deleteCommunityThumbnail(second, device->userId));
    EXPECT_THROW(RemoteCommunityRepository::thumbnailPath(device->userId, "../x"), ArgumentError);
    EXPECT_THROW(RemoteCommunityRepository::thumbnailPath("..", second), ArgumentError);
}

TEST_F(RemoteCommunityRepositoryTest, BlockedAuthorsLeaveEveryRead)
{
    auto other = otherAccount();
    const QString otherHandle = setHandle(*other);
    const QString tag = QStringLiteral("blk") + uuid().left(6);
    const QString theirs = seed(*other, otherHandle,
        { .title = QStringLiteral("theirs") + tag, .tags = u'{' + tag + u'}' });
    const QString mine = seed({ .title = QStringLiteral("mine") + tag });
    RemoteCommunityRepository theirRepo(other->backend(), nullptr);

    const auto reads = [&] {
        return std::tuple { idsOf(await(
                                repo->fetchFeedMetadata({ .authorHandleFilter = otherHandle }))),
            idsOf(await(repo->searchPosts({ .searchText = tag }))),
            await(repo->searchTags(tag)).size(),
            idsOf(await(repo->fetchPostsByTags({ tag }, {}, std::nullopt))),
            await(repo->fetchPost(theirs)).has_value(),
            await(repo->fetchOtherUserProfile(otherHandle)).has_value() };
    };
    using Reads = std::tuple<QStringList, QStringList, std::size_t, QStringList, bool, bool>;
    EXPECT_EQ(reads(), (Reads { { theirs }, { theirs, mine }, 1u, { theirs }, true, true }));
    (void)await(device->client->rpc(QStringLiteral("block_user_by_handle"),
        Json { { "p_handle", otherHandle.toStdString() } }));
    EXPECT_EQ(reads(), (Reads { {}, { mine }, 0u, {}, false, false }));

    // The blocked account's fire on the blocker's post is refused with 42501.
    const Failure refused = failureFrom(failureOf(theirRepo.upsertReaction(mine)));
    EXPECT_EQ(refused.type, QStringLiteral("CommunityReactionException"));
    EXPECT_EQ(refused.code, QStringLiteral("42501"));

    (void)await(device->client->rpc(
        QStringLiteral("unblock_user"), Json { { "p_blocked_id", other->userId.toStdString() } }));
    EXPECT_EQ(reads(), (Reads { { theirs }, { theirs, mine }, 1u, { theirs }, true, true }));
    EXPECT_EQ(await(theirRepo.upsertReaction(mine)), (ReactionCounts { { "fire", 1 } }));
}

} // namespace
} // namespace velmora::testing
