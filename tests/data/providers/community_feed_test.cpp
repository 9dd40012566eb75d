#include "data/providers/auth_provider.h"
#include "data/providers/community/community_feed_provider.h"
#include "data/providers/community/community_filter_providers.h"
#include "data/providers/community/community_moderation_providers.h"
#include "data/providers/community/community_profile_providers.h"
#include "data/providers/community/my_blocks_provider.h"
#include "data/providers/community/my_reports_provider.h"
#include "data/providers/community/post_detail_providers.h"
#include "data/repositories/community/community_moderation_repository.h"
#include "data/repositories/community/local_community_cache.h"
#include "data/repositories/community/remote_community_repository.h"
#include "data/repositories/storage/box_opener.h"

#include "data/network/local_http_server.h"
#include "data/providers/provider_test_support.h"
#include "data/repositories/remote/standin_backend.h"

#include <QUuid>

#include <chrono>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using state::AsyncValue;

// The feed and search holders over a stand-in of their own, on virtual time, with the local
// store of the storage fixture.
class CommunityFeedTest : public ProviderTest {
protected:
    // Started once for the suite, not for each test, so rows, accounts, faults and the journal
    // outlive a single test. SetUp has to clear or sidestep what an earlier test left behind.
    static void SetUpTestSuite()
    {
        s_standin = std::make_unique<test::StandinProcess>();
        QString error;
        ASSERT_TRUE(s_standin->start(&error)) << error.toStdString();
    }
    static void TearDownTestSuite() { s_standin.reset(); }

    void SetUp() override
    {
        ProviderTest::SetUp();
        control("DELETE", "/faults");
        m_client = std::make_unique<BackendClient>(
            QUrl(s_standin->baseUrl()), s_standin->anonKey(), m_http);
        // The counter is static and shared with othersPost, so no two sign-ups in one process use
        // the same address, and the process id keeps parallel runs apart.
        auto signUp = m_client->auth().signUp(QStringLiteral("feed-%1-%2@example.test")
                                                  .arg(QCoreApplication::applicationPid())
                                                  .arg(++s_counter),
            QStringLiteral("correct-horse-9"));
        ASSERT_TRUE(pumpUntilReady(signUp));
        userId = m_client->auth().currentSession()->userId();
        // "act" and ten hex digits: Id128 prints the id without braces or dashes. The value goes
        // unescaped into SQL text and into the feed's query key.
        activity = QStringLiteral("act") + QUuid::createUuid().toString(QUuid::Id128).left(10);
        // The lambda reads `online` on each call, so a test can switch the network off and on
        // under repositories that are already built. The client and the http object are borrowed
        // by raw pointer and must outlive them.
        const RemoteBackend backend { m_client.get(), [this] { return online; }, &m_http };
        overrideWith(remoteCommunityRepositoryProvider.overrideWithValue(
            std::make_shared<RemoteCommunityRepository>(backend, nullptr)));
        // A new repository on each build, as the real one makes for a new backend session.
        overrideWith(communityModerationRepositoryProvider.overrideWith([backend](state::Ref&) {
            // `backend` is captured by value because this builder runs again on each invalidation,
            // long after SetUp's local is gone.
            return std::make_shared<CommunityModerationRepository>(backend, nullptr);
        }));
        overrideWith(localCommunityCacheProvider.overrideWith(
            [this](state::Ref&) -> Task<std::shared_ptr<LocalCommunityCache>> {
                auto cache = std::make_shared<LocalCommunityCache>(
                    std::make_shared<const BoxOpener>(opener()));
                // Awaited before the cache is handed out, so whoever awaits the provider gets an
                // initialized cache.
                co_await cache->initialize();
                co_return cache;
            }));
        overrideWith(currentUserIdProvider.overrideWithValue(userId));
        overrideWith(authProvider.overrideWith([] {
            class SignedIn final : public Auth {
            public:
                Task<AuthState> build() override
                {
                    // Only the status is set; the state names no user, which is why
                    // currentUserIdProvider has an override of its own.
                    AuthState state;
                    state.status = AuthStatus::authenticated;
                    return Task<AuthState>::ready(state);
                }
            };
            return std::make_shared<SignedIn>();
        }));
        // The overrides come first, so that start-up and the holders it builds see them instead of
        // the real repositories.
        startUp();
        // With this filter the feed's query covers one activity, so posts of other tests in the
        // same database stay out of its pages and sizes can be compared exactly.
        OrderedSet<QString> only;
        only.insert(activity);
        container().notifier(communityActivityFilterProvider)->setFilter(only);
        pump();
        // Emptied last: sign-up and start-up requests drop out and each test counts from zero.
        control("DELETE", "/journal");
    }

    // Uses an http client of its own and ignores `online`, so rows can be written and the journal
    // read while the repositories are offline.
    Json control(const QByteArray& method, const char* path, const Json& body = nullptr)
    {
        return standinControl(*s_standin, m_controlHttp, method, path, body);
    }
    // `count` posts of this test's activity, one second apart, the newest first in `titles`.
    void seed(int count, const char* from = "2024-01-01T00:00:00Z", const char* title = "p")
    {
        // g runs from 1 to count and serves as both title suffix and seconds: seed(3) makes p1 at
        // 00:00:01 up to p3 at 00:00:03, so the newest-first order is p3, p2, p1. The first arg
        // call fills %1 to %4 and the second fills %5. Values are pasted in as they are, so a
        // title must not contain a single quote.
        control("POST", "/sql",
            Json { { "sql",
                QStringLiteral(
                    "INSERT INTO public.community_posts (author_id, author_display_name, "
                    "content_type, activity_id, title, strategy_data, created_at) SELECT '%1', "
                    "'Coach', 'strategy', '%2', '%3' || g, '{}', timestamptz '%4' + g * "
                    "interval '1 second' FROM generate_series(1, %5) AS g")
                    .arg(userId, activity, QString::fromLatin1(title), QString::fromLatin1(from))
                    .arg(count)
                    .toStdString() } });
    }
    std::size_t feedRequests()
    {
        // Counts requests on the posts table itself, whoever sends them: besides feed pages that
        // takes in thumbnail plays, so a test that loads both must empty the journal in between.
        std::size_t n = 0;
        const Json all = control("GET", "/journal");
        // The journal is accepted either as an object with an "entries" array or as the bare
        // array.
        const Json& entries = all.is_object() && all.contains("entries") ? all["entries"] : all;
        for (const Json& e : entries) {
            const std::string target = e.value("target", "");
            // rfind with position 0 is a starts-with test; the target goes on with a query string
            // that differs from page to page.
            n += target.rfind("/rest/v1/community_posts", 0) == 0 ? 1 : 0;
        }
        return n;
    }
    std::size_t rpcRequests(const char* name)
    {
        std::size_t n = 0;
        const Json all = control("GET", "/journal");
        const Json& entries = all.is_object() && all.contains("entries") ? all["entries"] : all;
        // Compared as a whole, unlike the feed's prefix test, so one function's name cannot match
        // a longer one that begins alike.
        for (const Json& e : entries)
            n += e.value("target", "") == std::string("/rest/v1/rpc/") + name ? 1 : 0;
        return n;
    }
    // Runs microtasks and network answers until `done` holds (or 20 s pass).
    template<typename F> void pumpUntil(F done)
    {
        // Measures real time, since network answers do not follow the virtual scheduler. Running
        // out of time is not reported here, so a caller has to check the awaited condition again
        // afterwards.
        QElapsedTimer timer;
        timer.start();
        drainMicrotasks();
        while (!done() && timer.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            drainMicrotasks();
        }
    }
    void pump()
    {
        // A bounded run of at most about 100 ms of event handling, with no condition to wait for.
        // It gives unwanted requests or late answers a chance to show up before a test asserts
        // that nothing happened.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            drainMicrotasks();
        }
    }
    template<typename T> void settle(const Task<T>& task)
    {
        // A task that ended in an error is ready too, so settling says nothing about success. On a
        // timeout the ASSERT leaves only this helper and the calling test runs on.
        ASSERT_TRUE(pumpUntilReady(task, 20000));
        // Continuations waiting on the task run here, so holders have taken in its result before
        // the caller looks at them.
        drainMicrotasks();
    }
    AsyncValue<CommunityFeed::Posts> feedState() { return container().read(communityFeedProvider); }
    CommunityFeed::Posts firstFeed()
    {
        // The first call builds the feed and so sends its first request; rows, `online` and the
        // filters have to be set up before it. A failed load comes back as an empty list.
        Task<CommunityFeed::Posts> first = container().readFuture(communityFeedProvider);
        EXPECT_TRUE(pumpUntilReady(first, 20000));
        drainMicrotasks();
        return first.hasValue() ? first.result() : CommunityFeed::Posts {};
    }
    std::shared_ptr<CommunityFeed> feed() { return container().notifier(communityFeedProvider); }

    // Another account and one live post of it; the post's id.
    QString othersPost(std::unique_ptr<BackendClient>& author)
    {
        // The client is handed back through the parameter so that a test can go on acting as the
        // author, for example to block this test's user.
        author = std::make_unique<BackendClient>(
            QUrl(s_standin->baseUrl()), s_standin->anonKey(), m_http);
        auto signUp = author->auth().signUp(QStringLiteral("author-%1-%2@example.test")
                                                .arg(QCoreApplication::applicationPid())
                                                .arg(++s_counter),
            QStringLiteral("correct-horse-9"));
        EXPECT_TRUE(pumpUntilReady(signUp));
        const QString authorId = author->auth().currentSession()->userId();
        // The id is made here and written with the row, so nothing has to be read back. The row
        // carries this test's activity and therefore appears in its feed.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        control("POST", "/sql",
            Json { { "sql",
                QStringLiteral(
                    "INSERT INTO public.community_posts (id, author_id, "
                    "author_display_name, content_type, activity_id, title, "
                    "strategy_data) VALUES ('%1', '%2', 'A', 'strategy', '%3', 'theirs', "
                    "'{}')")
                    .arg(id, authorId, activity)
                    .toStdString() } });
        return id;
    }
    BackendClient& client() { return *m_client; }

    static inline std::unique_ptr<test::StandinProcess> s_standin;
    static inline int s_counter = 0;
    QString userId;
    QString activity;
    bool online = true;

private:
    // Declared before m_client: members are destroyed in reverse order, so the client goes before
    // the http object it was built with.
    ResilientHttpClient m_http;
    ResilientHttpClient m_controlHttp;
    std::unique_ptr<BackendClient> m_client;
};

TEST(CommunityFeedKeys, QueryKeysSortActivitiesAndIgnoreTagAndCursor)
{
    // Three parts joined by underscores: activities, content type and sort. No activities give
    // "all", no type gives "null", and the default sort is "recent".
    EXPECT_EQ(CommunityFeed::queryKey({}), QStringLiteral("all_null_recent"));
    // Soccer and rugby come out as "rugby,soccer", so two sets with the same members share a key
    // whatever order they were filled in. Tag and cursor are set here only to show that they leave
    // no trace in it.
    EXPECT_EQ(CommunityFeed::queryKey({ .activityFilter = { "soccer", "rugby" },
                  .contentTypeFilter = ContentType::exercise,
                  .eventTagFilter = QStringLiteral("cup"),
                  .cursor = DateTime::nowUtc(),
                  .sort = CommunityFeedSort::trending }),
        QStringLiteral("rugby,soccer_exercise_trending"));
}

TEST_F(CommunityFeedTest, PagesOfTwentyAndTheLastPageStopsPaging)
{
    // 39 posts make one full page and one short one. The first 20 leave hasMore true because a
    // full page may have a successor; the 19 that follow are fewer than a page and end the paging.
    seed(20, "2024-01-01T00:00:00Z");
    seed(19, "2023-01-01T00:00:00Z", "old");
    const CommunityFeed::Posts first = firstFeed();
    ASSERT_EQ(first.size(), 20u);
    EXPECT_EQ(first.front().title(), QStringLiteral("p20"));
    EXPECT_TRUE(feed()->hasMore());

    Task<void> more = feed()->loadMore();
    Task<void> again = feed()->loadMore(); // ignored while the first runs
    settle(more);
    settle(again);
    const auto listed = feedState().value();
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 39u);
    // Index 20 is the first post of the second page. The "old" posts lie a year earlier, so the
    // newest of them, old19, follows p1 directly.
    EXPECT_EQ((*listed)[20].title(), QStringLiteral("old19"));
    EXPECT_FALSE(feed()->hasMore());
    // One request for each page: the second loadMore call sent none of its own and also added no
    // duplicate posts.
    EXPECT_EQ(feedRequests(), 2u);
    // With hasMore false the call completes without asking the backend, so the count stays at 2.
    settle(feed()->loadMore());
    EXPECT_EQ(feedRequests(), 2u);

    // Count updates of one listed post only.
    const QString id = (*listed)[3].id();
    feed()->incrementShareCount(id);
    feed()->updateReactionCounts(id, { { "fire", 4 } });
    // An id that is not in the list is simply ignored; the share count checked below stays at 1.
    feed()->incrementShareCount(QStringLiteral("not listed"));
    const auto counted = *feedState().value();
    EXPECT_EQ(counted[3].shareCount(), 1);
    EXPECT_EQ(counted[3].reactionCounts(), (ReactionCounts { { "fire", 4 } }));
    EXPECT_EQ(counted[4].shareCount(), 0);
}

TEST_F(CommunityFeedTest, RevalidationFreshnessFiltersAndOverlappingReloads)
{
    seed(3);
    EXPECT_EQ(firstFeed().size(), 3u);
    EXPECT_FALSE(feed()->hasMore());
    EXPECT_EQ(feedRequests(), 1u);

    // The feed stays fresh for less than 30 s of virtual time: 29 s after the fetch revalidate
    // sends nothing, and one second more makes it send. The boundary itself already counts as
    // stale.
    scheduler().advance(29s);
    settle(feed()->revalidate());
    EXPECT_EQ(feedRequests(), 1u);
    scheduler().advance(1s);
    settle(feed()->revalidate());
    EXPECT_EQ(feedRequests(), 2u);
    // The flag skips the age check: no time has passed since the last fetch, yet a third request
    // goes out.
    settle(feed()->revalidate(true));
    EXPECT_EQ(feedRequests(), 3u);

    // Unchanged filters fetch nothing; the event tag alone changes the query, not the key.
    settle(feed()->applyCurrentFilters());
    EXPECT_EQ(feedRequests(), 3u);
    container().notifier(communityEventTagFilterProvider)->setState(QStringLiteral("cup"));
    settle(feed()->applyCurrentFilters());
    EXPECT_EQ(feedRequests(), 4u);
    // Seeded posts carry no tag, so the "cup" query matches none of them. The key checked next is
    // still the one without a tag, which shows that comparing keys alone would have missed this
    // change.
    EXPECT_TRUE(feedState().value()->empty());
    EXPECT_EQ(
        CommunityFeed::queryKey(feed()->query()), QStringLiteral("%1_null_recent").arg(activity));

    // Two reloads in quick succession: the newer one's page is the list.
    container().notifier(communityEventTagFilterProvider)->setState(std::nullopt);
    // Both queries start from the feed's current one and differ in the tag alone. The older would
    // list 0 posts and the newer 3, so the final size tells which reload won.
    CommunityFeedQuery older = feed()->query();
    older.eventTagFilter = QStringLiteral("cup");
    CommunityFeedQuery newer = feed()->query();
    newer.eventTagFilter = std::nullopt;
    Task<void> first = feed()->applyFilter(older, true);
    Task<void> second = feed()->applyFilter(newer, true);
    settle(first);
    settle(second);
    // Leaves time for a late answer to the older reload, which must not replace the newer list.
    pump();
    EXPECT_EQ(feedState().value()->size(), 3u);
}

TEST_F(CommunityFeedTest, OfflineFirstOpeningFallsBackToTheCachedFeed)
{
    seed(2);
    Task<std::shared_ptr<LocalCommunityCache>> opening
        = container().readFuture(localCommunityCacheProvider);
    settle(opening);
    const auto cache = opening.result();
    // Stored under a key that is not the feed's own, without an activity and with the older post
    // first. The feed still shows both, newest first, so the fallback neither looks for its own
    // query key nor filters by activity.
    settle(cache->cacheFeedMetadata(QStringLiteral("earlier"),
        { CommunityPostMetadata({ .id = QStringLiteral("c1"),
              .title = QStringLiteral("cached old"),
              .createdAt = DateTime::parse(QStringLiteral("2020-01-01T00:00:00Z")) }),
            CommunityPostMetadata({ .id = QStringLiteral("c2"),
                .title = QStringLiteral("cached new"),
                .createdAt = DateTime::parse(QStringLiteral("2021-01-01T00:00:00Z")) }) }));
    // Switched off before the feed is first read, so its very first load is the one that fails and
    // falls back.
    online = false;
    const CommunityFeed::Posts shown = firstFeed();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title(), QStringLiteral("cached new"));
    EXPECT_FALSE(feed()->hasMore());
    // Never fetched, so the next revalidation reloads.
    online = true;
    // The clock has not moved since the fallback, so age alone would not call for a reload.
    settle(feed()->revalidate());
    EXPECT_EQ(feedState().value()->size(), 2u);
    // Both lists have two posts; the title is what tells the fetched ones from the cached ones.
    EXPECT_EQ(feedState().value()->front().title(), QStringLiteral("p2"));

    // refresh empties the feed cache first: offline it ends in the error state.
    online = false;
    settle(feed()->refresh());
    EXPECT_TRUE(feedState().hasError());
    EXPECT_TRUE(cache->getCachedFeed().empty());
    // An error state always reloads.
    online = true;
    settle(feed()->applyCurrentFilters());
    EXPECT_FALSE(feedState().hasError());
    EXPECT_EQ(feedState().value()->size(), 2u);
}

TEST_F(CommunityFeedTest, SearchWaitsForThePauseAndMergesTagPosts)
{
    seed(2, "2024-01-01T00:00:00Z", "zebra");
    // The empty listeners keep both search holders watched for the whole test, so the text and the
    // running pause are not dropped between two reads.
    const auto sub = container().listen(communitySearchResultsProvider,
        [](const std::optional<CommunitySearchState>&, const CommunitySearchState&) {});
    const auto keepText = container().listen(
        communitySearchTextProvider, [](const std::optional<QString>&, const QString&) {});
    const auto text = container().notifier(communitySearchTextProvider);
    text->setSearchText(QStringLiteral("z"));
    // Each new text starts the 400 ms pause again: "z" at 0, "ze" at 300 and "zeb" at 600 ms. At
    // 999 ms nothing has been sent and at 1000 ms the search starts. Without the restart, "z"
    // would have been searched at 400 ms.
    scheduler().advance(300ms);
    text->setSearchText(QStringLiteral("ze"));
    scheduler().advance(300ms);
    text->setSearchText(QStringLiteral("zeb"));
    scheduler().advance(399ms);
    pump();
    EXPECT_EQ(rpcRequests("search_community_tags"), 0u);
    scheduler().advance(1ms);
    pumpUntil([&] {
        const CommunitySearchState s = container().read(communitySearchResultsProvider);
        // Two levels of optional: the outer one says that the holder has a value, the inner one
        // that a search produced it. An idle search has the outer without the inner.
        return !s.isLoading() && s.value() && s.value()->has_value();
    });
    // One request for three texts: "z" and "ze" were never sent.
    EXPECT_EQ(rpcRequests("search_community_tags"), 1u);
    const CommunitySearchState found = container().read(communitySearchResultsProvider);
    ASSERT_TRUE(found.value() && *found.value());
    EXPECT_EQ((*found.value())->posts.size(), 2u);
    EXPECT_FALSE((*found.value())->hasMore);

    // Blanks start nothing and reset the results.
    text->setSearchText(QStringLiteral("   "));
    scheduler().advance(1s);
    pump();
    EXPECT_EQ(rpcRequests("search_community_tags"), 1u);
    // Back to idle, which is a value holding no search, and not the same as a search that found
    // nothing.
    EXPECT_EQ(
        container().read(communitySearchResultsProvider), CommunitySearchState::data(std::nullopt));
}

TEST_F(CommunityFeedTest, ReactionsRollBackOnlyWhenTheSendFailsAndViewsCountOncePerHolder)
{
    std::unique_ptr<BackendClient> author;
    const QString post = othersPost(author);
    // The subscription keeps this holder alive across the toggles; `reactions` refers to the same
    // one throughout.
    const auto keep = container().listen(postReactionsProvider(post),
        [](const std::optional<PostReactionsState>&, const PostReactionsState&) {});
    const auto reactions = container().notifier(postReactionsProvider(post));
    const auto toggle = [&] {
        Task<ReactionToggleResult> t = reactions->toggleReaction();
        EXPECT_TRUE(pumpUntilReady(t, 20000));
        pump();
        // A send that never ends yields notAllowed, which no check below expects, so the test
        // fails there instead of reading an unfinished task.
        return t.isReady() ? t.result() : ReactionToggleResult::notAllowed;
    };
    using State = PostReactionsState;
    EXPECT_EQ(toggle(), ReactionToggleResult::applied);
    EXPECT_EQ(reactions->state(), (State { { { "fire", 1 } }, ReactionType::fire, false }));
    Task<std::shared_ptr<LocalCommunityCache>> opening
        = container().readFuture(localCommunityCacheProvider);
    settle(opening);
    // The member's own reaction is written to the local cache as well, and the next toggle has to
    // remove it there too.
    EXPECT_EQ(opening.result()->getCachedUserReaction(post), ReactionType::fire);
    EXPECT_EQ(toggle(), ReactionToggleResult::applied);
    // Taking back the last fire removes its entry from the counts; it does not stay behind as a
    // zero.
    EXPECT_EQ(reactions->state(), (State { {}, std::nullopt, false }));
    EXPECT_FALSE(opening.result()->getCachedUserReaction(post));

    // Offline the send fails: the state goes back and nothing is reported.
    online = false;
    // The result is still `applied` although the send failed, so the rollback can be seen in the
    // state alone: no fire and no own reaction, as before the toggle.
    EXPECT_EQ(toggle(), ReactionToggleResult::applied);
    EXPECT_EQ(reactions->state(), (State { {}, std::nullopt, false }));
    online = true;

    // The author blocks this user: the backend refuses, the state goes back.
    const QString handle = QStringLiteral("h") + userId.left(8);
    // Blocking goes by handle, so this user needs one first. It is set with this user's client,
    // while the block below goes through the author's.
    Task<Json> named = client().rpc(
        QStringLiteral("set_user_handle"), Json { { "p_handle", handle.toStdString() } });
    settle(named);
    Task<Json> blocked = author->rpc(
        QStringLiteral("block_user_by_handle"), Json { { "p_handle", handle.toStdString() } });
    settle(blocked);
    // An answer from the backend that says no is told apart from a failed send: `refused` here,
    // `applied` when offline. The state goes back in both cases.
    EXPECT_EQ(toggle(), ReactionToggleResult::refused);
    EXPECT_EQ(reactions->state(), (State { {}, std::nullopt, false }));

    // One view per detail holder, however often it is read while alive (a post no reaction
    // holder follows, so its detail holder goes when unwatched).
    std::unique_ptr<BackendClient> secondAuthor;
    const QString opened = othersPost(secondAuthor);
    control("DELETE", "/journal");
    // -1 stands for loading, failed or not found, so it cannot be mistaken for a real count such
    // as 0.
    const auto shownViews = [&] {
        const PostDetailState s = container().read(communityPostDetailProvider(opened));
        return s.value() && *s.value() ? (*s.value())->viewCount() : -1;
    };
    {
        // `watch` lives in this inner block only. At its end the detail holder is unwatched and
        // dropped, so the listen after the block makes a new one, which counts the second view.
        const auto watch = container().listen(communityPostDetailProvider(opened),
            [](const std::optional<PostDetailState>&, const PostDetailState&) {});
        pumpUntil([&] { return shownViews() == 1; });
        (void)container().read(communityPostDetailProvider(opened));
        // Gives a second view, wrongly sent by the extra read, time to reach the journal before
        // the count is checked.
        pump();
        EXPECT_EQ(rpcRequests("increment_post_views"), 1u);
        EXPECT_EQ(shownViews(), 1);
    }
    pump();
    const auto again = container().listen(communityPostDetailProvider(opened),
        [](const std::optional<PostDetailState>&, const PostDetailState&) {});
    pumpUntil([&] { return rpcRequests("increment_post_views") == 2; });
    EXPECT_EQ(rpcRequests("increment_post_views"), 2u);
}

// A post opened alone (from a shared link) makes no feed and fetches none of its pages; a feed
// made later still brings the post's counts to its reactions.
TEST_F(CommunityFeedTest, APostsReactionsMakeNoFeedAndFollowOneMadeLater)
{
    std::unique_ptr<BackendClient> author;
    const QString post = othersPost(author);
    control("DELETE", "/journal");
    const auto keep = container().listen(postReactionsProvider(post),
        [](const std::optional<PostReactionsState>&, const PostReactionsState&) {});
    pump();
    // `exists` looks without building; a read here would itself make the feed whose absence is
    // being checked.
    EXPECT_FALSE(container().exists(communityFeedProvider));
    EXPECT_EQ(feedRequests(), 0u);

    // The counts are changed in the table behind the holder's back, so the three fires can reach
    // it only through the rows the new feed loads.
    control("POST", "/sql",
        Json { { "sql",
            QStringLiteral("UPDATE public.community_posts SET reaction_counts = "
                           "'{\"fire\": 3}' WHERE id = '%1'")
                .arg(post)
                .toStdString() } });
    const CommunityFeed::Posts listed = firstFeed();
    ASSERT_TRUE(std::any_of(listed.begin(), listed.end(),
        [&](const CommunityPostMetadata& p) { return p.id() == post; }));
    pump();
    // The holder was made before the feed and nothing was toggled, so it must have picked up the
    // feed when that appeared.
    EXPECT_EQ(
        container().read(postReactionsProvider(post)).counts, (ReactionCounts { { "fire", 3 } }));
}

// The block list and my reports list again when the moderation repository is made again.
TEST_F(CommunityFeedTest, TheBlockListAndMyReportsFollowANewModerationRepository)
{
    const auto keepBlocks = container().listen(myBlocksProvider,
        [](const std::optional<AsyncValue<std::vector<BlockedUser>>>&,
            const AsyncValue<std::vector<BlockedUser>>&) {});
    const auto keepReports = container().listen(myReportsProvider,
        [](const std::optional<AsyncValue<std::vector<CommunityReport>>>&,
            const AsyncValue<std::vector<CommunityReport>>&) {});
    // Both first loads have to be in the journal before it is emptied; otherwise a late one would
    // pass for a reload.
    pumpUntil(
        [&] { return rpcRequests("list_my_blocks") >= 1 && rpcRequests("list_my_reports") >= 1; });
    control("DELETE", "/journal");
    // Makes the override's builder run again and return a different repository object, to which
    // both lists must react without being invalidated themselves.
    container().invalidate(communityModerationRepositoryProvider);
    pumpUntil(
        [&] { return rpcRequests("list_my_blocks") >= 1 && rpcRequests("list_my_reports") >= 1; });
    // The wait ends at one or more requests; the exact comparison is what catches a list that
    // loads twice for one change.
    EXPECT_EQ(rpcRequests("list_my_blocks"), 1u);
    EXPECT_EQ(rpcRequests("list_my_reports"), 1u);
}

TEST_F(CommunityFeedTest, BrowsingFiveHundredPostsKeepsNoneOfThemAndAReturnCountsAgain)
{
    // Offline: every post comes from the cache and its view counts on this device alone.
    online = false;
    Task<std::shared_ptr<LocalCommunityCache>> opening
        = container().readFuture(localCommunityCacheProvider);
    settle(opening);
    const auto cache = opening.result();
    Json play = Json::object();
    play["objects"] = Json::array();
    play["notes"] = std::string(4096, 'x'); // a play of some size, as a real one is
    // Starting from 10 views makes the arithmetic visible: the first opening shows 11 and a later
    // one 12. The author is somebody else, so this is not the user's own post.
    const auto post = [&](int i) {
        return CommunityPost({ .id = QStringLiteral("post-%1").arg(i),
            .authorId = QStringLiteral("someone-else"),
            .title = QStringLiteral("play %1").arg(i),
            .strategyData = JsonMap(play),
            .viewCount = 10 });
    };
    const auto views = [&](const QString& id) -> int64_t {
        const PostDetailState s = container().read(communityPostDetailProvider(id));
        return s.value() && *s.value() ? (*s.value())->viewCount() : -1;
    };
    // Opened as a card opens one: the detail and its reactions, left when scrolled past.
    const auto browse = [&](const QString& id) {
        // Both subscriptions are locals and end with the lambda, which is the moment of scrolling
        // past. The returned count is read before they go.
        auto detail = container().listen(communityPostDetailProvider(id),
            [](const std::optional<PostDetailState>&, const PostDetailState&) {});
        auto reactions = container().listen(postReactionsProvider(id),
            [](const std::optional<PostReactionsState>&, const PostReactionsState&) {});
        pumpUntil([&] { return views(id) >= 11; });
        return views(id);
    };
    constexpr int count = 500;
    for (int i = 0; i < count; ++i) {
        // Cached right before it is opened, because offline the detail has no other source to load
        // from.
        settle(cache->cachePost(post(i)));
        ASSERT_EQ(browse(post(i).id()), 11) << i;
        // Lets the holders left behind by browse be cleaned up before the next post is opened.
        drainMicrotasks();
    }
    drainMicrotasks();
    // Counted with `exists`, since a read would build the very holders that should be gone.
    // Anything above 0 would mean that memory grows with each post scrolled past, here by over 4
    // KB apiece.
    int kept = 0;
    for (int i = 0; i < count; ++i)
        kept += container().exists(communityPostDetailProvider(post(i).id())) ? 1 : 0;
    EXPECT_EQ(kept, 0) << "no post left behind holds its play in memory";
    EXPECT_TRUE(container().exists(postReactionsProvider(post(0).id())))
        << "the reactions are kept, as they are meant to be";

    // Opened again, the post makes a new holder that counts a second view.
    EXPECT_EQ(browse(post(count - 1).id()), 12);
}

TEST_F(CommunityFeedTest, ASharedOrFiredPostChangesOnceInEveryPlaceThatShowsIt)
{
    seed(1);
    const CommunityFeed::Posts listed = firstFeed();
    ASSERT_EQ(listed.size(), 1u);
    const QString id = listed.front().id();
    // Nothing else shows the post yet: no detail holder is made for it (no fetch, no view).
    control("DELETE", "/journal");
    // At this point the feed is the one place showing the post. The bump must find the other
    // places by looking, without building them, or it would cause a fetch and a counted view.
    bumpPostShareCount(container(), id);
    pump();
    EXPECT_FALSE(container().exists(communityPostDetailProvider(id)));
    EXPECT_FALSE(container().exists(userPublishedPostsProvider(userId)));
    EXPECT_EQ(rpcRequests("increment_post_views"), 0u);
    EXPECT_EQ(feedState().value()->front().shareCount(), 1);

    // The own profile's list, the open post (fetched, cached, one view) and the feed.
    const auto keepPosts = container().listen(userPublishedPostsProvider(userId),
        [](const std::optional<PublishedPostsState>&, const PublishedPostsState&) {});
    const auto posts = container().notifier(userPublishedPostsProvider(userId));
    const auto keepDetail = container().listen(communityPostDetailProvider(id),
        [](const std::optional<PostDetailState>&, const PostDetailState&) {});
    // Loading and not found both come out as nullopt, so callers test one condition.
    const auto detail = [&]() -> std::optional<CommunityPost> {
        const PostDetailState s = container().read(communityPostDetailProvider(id));
        return s.value() ? *s.value() : std::nullopt;
    };
    // Waits for the counted view as well, so that no pending view update mixes with the share and
    // reaction changes that follow.
    pumpUntil([&] {
        return posts->state().value().has_value() && detail() && detail()->viewCount() == 1;
    });
    ASSERT_TRUE(posts->state().value() && detail());
    pump();
    Task<std::shared_ptr<LocalCommunityCache>> opening
        = container().readFuture(localCommunityCacheProvider);
    settle(opening);
    const auto cachedShares = [&] {
        const auto cached = opening.result()->getCachedPost(id);
        return cached ? cached->shareCount() : -1;
    };
    // The detail was fetched after the first bump and still came with 0 shares: a bump changes
    // what the app holds, not the row in the backend.
    ASSERT_EQ(cachedShares(), 0);

    bumpPostShareCount(container(), id);
    pump();
    // The feed already had 1 from the first bump and goes to 2. Detail, profile list and cache
    // were loaded from the row with 0 and go to 1, so each place adds exactly one to its own
    // number.
    EXPECT_EQ(feedState().value()->front().shareCount(), 2);
    EXPECT_EQ(detail()->shareCount(), 1);
    EXPECT_EQ(posts->state().value()->front().shareCount(), 1);
    EXPECT_EQ(cachedShares(), 1);

    const auto keepReactions = container().listen(postReactionsProvider(id),
        [](const std::optional<PostReactionsState>&, const PostReactionsState&) {});
    // A single toggle has to reach four places. A count of 2 in any of them would mean that the
    // change arrived there by two routes.
    Task<ReactionToggleResult> fired
        = container().notifier(postReactionsProvider(id))->toggleReaction();
    settle(fired);
    pump();
    const ReactionCounts one { { "fire", 1 } };
    EXPECT_EQ(feedState().value()->front().reactionCounts(), one);
    EXPECT_EQ(detail()->reactionCounts(), one);
    EXPECT_EQ(posts->state().value()->front().reactionCounts(), one);
    EXPECT_EQ(opening.result()->getCachedPost(id)->reactionCounts(), one);
}

TEST_F(CommunityFeedTest, ProfilesPublishedPostsAndThumbnailPlays)
{
    seed(21);
    // p21 is the newest post, so hiding it also puts a hidden post at the head of the author's own
    // list.
    control("POST", "/sql",
        Json { { "sql",
            QStringLiteral("UPDATE public.community_posts SET moderation_state = 'hidden' WHERE "
                           "author_id = '%1' AND title = 'p21'")
                .arg(userId)
                .toStdString() } });
    const auto settleFuture = [&](auto provider) {
        // The listener keeps the holder watched until its future has finished and the result has
        // been taken; it ends when the lambda returns.
        const auto held = container().listen(provider, [](const auto&, const auto&) {});
        auto t = container().readFuture(provider);
        EXPECT_TRUE(pumpUntilReady(t, 20000));
        drainMicrotasks();
        return t.result();
    };
    Task<Json> named = client().rpc(QStringLiteral("set_user_handle"),
        Json { { "p_handle", (QStringLiteral("p") + userId.left(8)).toStdString() } });
    settle(named);
    // The own profile counts live community posts, whatever its row says.
    const std::optional<UserProfileData> own = settleFuture(userProfileProvider(userId));
    ASSERT_TRUE(own);
    // The hidden p21 is counted too: 21, not 20.
    EXPECT_EQ(own->strategyCount, 21);
    // An unknown handle gives no profile, and this is a normal result, not an error.
    EXPECT_FALSE(settleFuture(userProfileProvider(QStringLiteral("nobody_here_x"))));

    // Own posts include the hidden one; a page of twenty, then the rest.
    const auto keep = container().listen(userPublishedPostsProvider(userId),
        [](const std::optional<PublishedPostsState>&, const PublishedPostsState&) {});
    const auto posts = container().notifier(userPublishedPostsProvider(userId));
    pumpUntil([&] { return posts->state().value().has_value(); });
    // 21 posts split into a page of 20 and a rest of one.
    ASSERT_EQ(posts->state().value()->size(), 20u);
    EXPECT_EQ(posts->state().value()->front().moderationState(), ModerationState::hidden);
    settle(posts->loadMore());
    EXPECT_EQ(posts->state().value()->size(), 21u);
    settle(posts->loadMore());
    EXPECT_EQ(posts->state().value()->size(), 21u); // an empty page changes nothing
    const QString first = posts->state().value()->front().id();
    posts->incrementShareCount(first);
    EXPECT_EQ(posts->state().value()->front().shareCount(), 1);

    // Another member's view of the same author (keyed by handle): the hidden post is left out
    // and no post carries a moderation state, so the grid shows no moderation chip there.
    const QString handle = QStringLiteral("p") + userId.left(8);
    // The seeded rows were written without an author handle, so a lookup by handle needs it filled
    // in first.
    control("POST", "/sql",
        Json { { "sql",
            QStringLiteral("UPDATE public.community_posts SET author_handle = '%1' WHERE "
                           "author_id = '%2'")
                .arg(handle, userId)
                .toStdString() } });
    const auto keepOther = container().listen(userPublishedPostsProvider(handle),
        [](const std::optional<PublishedPostsState>&, const PublishedPostsState&) {});
    const auto other = container().notifier(userPublishedPostsProvider(handle));
    // Also ends on an error, so a failed load is reported by the ASSERT at once and not after 20 s
    // of waiting.
    pumpUntil([&] { return other->state().value().has_value() || other->state().hasError(); });
    ASSERT_TRUE(other->state().value().has_value());
    // 21 posts less the hidden one: p20 to p1, which just fill one page.
    ASSERT_EQ(other->state().value()->size(), 20u);
    for (const CommunityPostMetadata& post : *other->state().value()) {
        EXPECT_NE(post.title(), QStringLiteral("p21"));
        EXPECT_EQ(post.moderationState(), ModerationState::visible);
    }

    // Thumbnail plays: a batch asks only for what memory lacks.
    control("DELETE", "/journal");
    const auto ids = std::make_shared<const QStringList>(QStringList { first });
    EXPECT_TRUE(settleFuture(loadThumbnailStrategiesProvider(ids)));
    EXPECT_EQ(feedRequests(), 1u);
    EXPECT_TRUE(container().read(thumbnailStrategyCacheProvider).find(first));
    // A separate list object with the same id in it. The play is in the memory cache by now, so
    // the batch has nothing left to ask for and the count stays at 1.
    const auto again = std::make_shared<const QStringList>(QStringList { first });
    EXPECT_TRUE(settleFuture(loadThumbnailStrategiesProvider(again)));
    EXPECT_EQ(feedRequests(), 1u);
    // The seeded play is '{}', so the result is an empty map. That is a play that was found,
    // unlike the missing value checked below for an unknown id.
    EXPECT_EQ(settleFuture(thumbnailStrategyProvider(first)), JsonMap());
    EXPECT_EQ(feedRequests(), 1u);
    online = false;
    EXPECT_FALSE(settleFuture(thumbnailStrategyProvider(QStringLiteral("not-a-post"))));
}

TEST_F(CommunityFeedTest, ABlockHidesTheMemberEverywhereAndAReportReloadsMyReports)
{
    std::unique_ptr<BackendClient> author;
    const QString theirs = othersPost(author);
    const QString authorId = author->auth().currentSession()->userId();
    const QString handle = QStringLiteral("b") + authorId.left(8);
    const QString mine = QStringLiteral("m") + userId.left(8);
    settle(author->rpc(
        QStringLiteral("set_user_handle"), Json { { "p_handle", handle.toStdString() } }));
    settle(client().rpc(
        QStringLiteral("set_user_handle"), Json { { "p_handle", mine.toStdString() } }));
    const auto blocks = container().listen(myBlocksProvider, [](const auto&, const auto&) {});
    const auto reports = container().listen(myReportsProvider, [](const auto&, const auto&) {});
    const auto ids = [this] {
        QStringList out;
        const AsyncValue<CommunityFeed::Posts> state = feedState();
        if (state.value())
            for (const CommunityPostMetadata& post : *state.value())
                out << post.id();
        return out;
    };
    const auto settled = [this] {
        // An applied block or unblock reloads both the feed and the block list, so both have to
        // stop loading before either is compared.
        pumpUntil([this] {
            return !feedState().isLoading() && !container().read(myBlocksProvider).isLoading();
        });
    };
    (void)firstFeed();
    settled();
    ASSERT_EQ(ids(), QStringList { theirs });
    Task<std::shared_ptr<LocalCommunityCache>> opening
        = container().readFuture(localCommunityCacheProvider);
    settle(opening);
    const auto cache = opening.result();
    // Put into the cache by hand, so that there is something whose survival or removal can be
    // checked after each block attempt.
    settle(cache->cachePost(CommunityPost({ .id = theirs, .title = QStringLiteral("theirs") })));

    // Refused: nothing reloads and nothing is emptied.
    control("DELETE", "/journal");
    // The user's own handle: the attempt ends as a normal outcome that carries a reason, not as a
    // task error.
    Task<BlockOutcome> self = container().notifier(myBlocksProvider)->block(mine);
    settle(self);
    EXPECT_EQ(self.result(), BlockOutcome(BlockRefused { BlockRefusal::self }));
    settled();
    EXPECT_EQ(feedRequests(), 0u);
    EXPECT_TRUE(cache->getCachedPost(theirs).has_value());

    // Applied: the list, the feed and the search load again and the cache is emptied.
    Task<BlockOutcome> blocking = container().notifier(myBlocksProvider)->block(handle);
    settle(blocking);
    ASSERT_TRUE(std::holds_alternative<BlockApplied>(blocking.result()));
    settled();
    EXPECT_TRUE(ids().isEmpty());
    EXPECT_FALSE(cache->getCachedPost(theirs).has_value());
    const auto listed = container().read(myBlocksProvider);
    ASSERT_TRUE(listed.hasValue());
    ASSERT_EQ(listed.value()->size(), 1u);
    // The block was asked for by handle, but the entry carries the account id.
    EXPECT_EQ(listed.value()->front().blockedId, authorId);

    // Unblocked, the member's post is back.
    settle(container().notifier(myBlocksProvider)->unblock(listed.value()->front()));
    settled();
    EXPECT_EQ(ids(), QStringList { theirs });
    EXPECT_TRUE(container().read(myBlocksProvider).value()->empty());

    // A report: loading, then idle again and the list of reports holds it; offline, the error.
    const auto submitter = container().notifier(reportSubmitterProvider);
    Task<ReportOutcome> sending
        = submitter->submit(ReportCategory::spam, QString(), ReportPostTarget { theirs });
    // Checked before anything is pumped: submit sets the loading state within the call, so a
    // second press can already see it.
    EXPECT_TRUE(container().read(reportSubmitterProvider).isLoading());
    settle(sending);
    EXPECT_TRUE(std::holds_alternative<ReportSubmitted>(sending.result()));
    EXPECT_FALSE(container().read(reportSubmitterProvider).isLoading());
    EXPECT_FALSE(container().read(reportSubmitterProvider).hasError());
    // Nothing here invalidates the reports; the list has to load again by itself once the report
    // is accepted.
    pumpUntil([this] {
        const auto listed = container().read(myReportsProvider);
        return listed.hasValue() && listed.value()->size() == 1;
    });
    EXPECT_EQ(container().read(myReportsProvider).value()->size(), 1u);
    online = false;
    Task<ReportOutcome> offline
        = submitter->submit(ReportCategory::spam, QString(), ReportPostTarget { theirs });
    // A failed task settles as well. The error has to show in both places: in the task for the
    // caller and in the submitter's state for whoever watches it.
    settle(offline);
    EXPECT_TRUE(offline.error() != nullptr) << "the failure reaches the caller";
    EXPECT_TRUE(container().read(reportSubmitterProvider).hasError());
}

// The suite bears the post screen's holders' name; it runs on the feed's fixture.
namespace post_detail_suite {

using PostDetailTest = CommunityFeedTest;

// A post opened alone (from a shared link), with no feed made: a fire and a share change the
// post and its counts but make no feed and fetch none of its pages.
TEST_F(PostDetailTest, AReactionOnAPostOpenedAloneMakesNoFeed)
{
    std::unique_ptr<BackendClient> author;
    const QString post = othersPost(author);
    const auto keepDetail = container().listen(communityPostDetailProvider(post),
        [](const std::optional<PostDetailState>&, const PostDetailState&) {});
    const auto detail = [&]() -> std::optional<CommunityPost> {
        const PostDetailState s = container().read(communityPostDetailProvider(post));
        return s.value() ? *s.value() : std::nullopt;
    };
    pumpUntil([&] { return detail().has_value(); });
    ASSERT_TRUE(detail());
    const auto keepReactions = container().listen(postReactionsProvider(post),
        [](const std::optional<PostReactionsState>&, const PostReactionsState&) {});
    // Lets requests from opening the post finish before the journal is emptied, so they are not
    // counted against the reaction or the share.
    pump();
    control("DELETE", "/journal");
    // The starting point of the test: if a feed existed already, the same check at the end would
    // prove nothing.
    ASSERT_FALSE(container().exists(communityFeedProvider));

    Task<ReactionToggleResult> fired
        = container().notifier(postReactionsProvider(post))->toggleReaction();
    settle(fired);
    ASSERT_EQ(fired.result(), ReactionToggleResult::applied);
    bumpPostShareCount(container(), post);
    pump();
    EXPECT_FALSE(container().exists(communityFeedProvider));
    EXPECT_EQ(feedRequests(), 0u);
    // Both changes reached the open post directly, since there was no feed to pass them on.
    EXPECT_EQ(detail()->reactionCounts(), (ReactionCounts { { "fire", 1 } }));
    EXPECT_EQ(detail()->shareCount(), 1);
}

} // namespace post_detail_suite

} // namespace
} // namespace velmora::testing
