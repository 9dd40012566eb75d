/*
 * Runs the community gallery, search results, feed cards, edit sheet, sharing and block list
 * against scripted repositories that answer from plain vectors and log what they were asked. The
 * scripts sit behind the repository providers, so the notifiers and widgets above them do their
 * ordinary work. A test fills the lists, builds a view, moves time with advance() or lets pending
 * work finish with settle(), and then compares the logged calls with what is shown. Lists and
 * flags are read at the moment of a call, so they must be set before the step that triggers it.
 * Completers hold an answer back where a test has to act between request and reply.
 */
#include "../settings/settings_fixture.h"

#include "data/network/local_http_server.h"
#include "data/network/transport/resilient_http_client.h"
#include "data/providers/community/community_feed_provider.h"
#include "data/providers/community/community_filter_providers.h"
#include "data/providers/community/community_moderation_providers.h"
#include "data/providers/community/my_blocks_provider.h"
#include "data/providers/community/post_detail_providers.h"
#include "data/providers/network_providers.h"
#include "data/repositories/community/community_moderation_repository.h"
#include "data/repositories/community/remote_community_repository.h"
#include "data/services/backend/backend_client.h"
#include "data/services/community/community_share_service.h"
#include "presentation/screens/settings/blocked_accounts_screen.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/community/community_feed_card.h"
#include "presentation/widgets/community/community_gallery_widget.h"
#include "presentation/widgets/community/community_moderation_menu.h"
#include "presentation/widgets/community/community_search_results_view.h"
#include "presentation/widgets/community/edit_post_metadata_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/foundation/pull_refresh_indicator.h"
#include "presentation/widgets/sync/progress_mark.h"
#include "presentation/widgets/widget_lookup.h"
#include "support/drawn_contrast.h"
#include "support/high_contrast_look.h"
#include "support/ring_pixels.h"

#include "core/errors/community_exceptions.h"
#include "core/platform_errors.h"
#include "core/state/provider_container.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <map>

#include <chrono>

namespace velmora::testing {

namespace {

using namespace std::chrono_literals;
using Posts = std::vector<CommunityPostMetadata>;

// `count` posts one second apart, the newest first, so that a page's last post is the cursor of
// the next one.
Posts postsOf(int count, const char* prefix)
{
    Posts out;
    for (int i = 0; i < count; ++i) {
        CommunityPostMetadata::Fields fields;
        fields.id = QStringLiteral("%1%2").arg(QString::fromLatin1(prefix)).arg(i);
        fields.title = QStringLiteral("Post %1").arg(i);
        fields.authorDisplayName = QStringLiteral("Ann Coach");
        fields.activityId = QStringLiteral("no-such-sport");
        // Post 0 is the newest. In a list of 30, post 19 is 19 seconds older than post 0 and
        // closes the first page, and post 20, one second older still, opens the second.
        fields.createdAt = DateTime::fromMillisecondsSinceEpoch(1772700000000 - i * 1000, true);
        out.push_back(CommunityPostMetadata(std::move(fields)));
    }
    return out;
}

// Pages of 20 strictly before the cursor.
Posts pageOf(const Posts& all, const std::optional<DateTime>& cursor)
{
    // Without a cursor this gives the first 20 posts. With post 19 of 30 as the cursor it gives
    // posts 20 to 29. A post created exactly at the cursor is left out, so the cursor's own post
    // does not come twice. The input must be sorted newest first, because the posts are taken in
    // list order.
    Posts page;
    for (const CommunityPostMetadata& post : all)
        if ((!cursor || post.createdAt().isBefore(*cursor)) && page.size() < 20)
            page.push_back(post);
    return page;
}

// The range is half open: idsOf(feed, 3, 8) names posts 3 to 7. The bounds are not checked, so
// `to` may not exceed the number of posts.
QStringList idsOf(const Posts& posts, int from, int to)
{
    QStringList ids;
    for (int i = from; i < to; ++i)
        ids << posts[static_cast<std::size_t>(i)].id();
    return ids;
}

// The backend of the community screens, scripted: the feed and the search answer pages of their
// lists, and every call is recorded. Feed pages can be held back until `release`.
class ScriptedCommunity final : public RemoteCommunityRepository {
public:
    // The base is built with null pointers and a callback that answers false. That is enough as
    // long as the tests stay on the methods overridden below, which use none of them.
    ScriptedCommunity()
        : RemoteCommunityRepository(
            RemoteBackend { nullptr, [] { return false; }, nullptr }, nullptr)
    {
    }

    Task<Posts> fetchFeedMetadata(CommunityFeedQuery query) override
    {
        // Logged before the outcome is chosen, so failed and held requests count as well.
        feedQueries.push_back(query);
        // A failure takes precedence over holding: with both set, the request fails at once and
        // nothing is added to `held`.
        if (feedFailure)
            return Task<Posts>::failed(std::make_exception_ptr(StateError(*feedFailure)));
        // The page is cut when it is asked for. Changing `feed` afterwards does not alter a page
        // already held.
        Posts page = pageOf(feed, query.cursor);
        if (!holdFeed)
            return Task<Posts>::ready(std::move(page));
        Completer<Posts> answer;
        // The completer is copied into `held` while the caller gets the task of the local one.
        // Completing the copy answers the caller, since both stand for the same pending answer.
        held.emplace_back(answer, std::move(page));
        return answer.task();
    }
    // The newest held page first, then the others as they were asked for.
    void releaseNewestFirst()
    {
        if (held.empty())
            return;
        // Copied out before pop_back destroys the element, and removed before it is completed, so
        // that release() does not answer it a second time.
        auto newest = held.back();
        held.pop_back();
        newest.first.complete(newest.second);
        release();
    }
    void release()
    {
        // The list is taken out before any answer is given. Completing one may make a listener ask
        // for another page, which would grow `held` in the middle of the loop. The clear() is
        // needed because a moved-from vector is not guaranteed to be empty. `holdFeed` is left as
        // it is, so such a new request is held too unless the test has switched it off.
        auto answers = std::move(held);
        held.clear();
        for (auto& [answer, page] : answers)
            answer.complete(page);
    }
    Task<OrderedMap<QString, ReactionType>> batchGetUserReactions(QStringList postIds) override
    {
        reactionAsks.push_back(postIds);
        return Task<OrderedMap<QString, ReactionType>>::ready({});
    }
    Task<OrderedMap<QString, JsonMap>> fetchBatchThumbnailStrategies(QStringList postIds) override
    {
        playAsks.push_back(postIds);
        return Task<OrderedMap<QString, JsonMap>>::ready({});
    }
    Task<Posts> searchPosts(CommunityFeedQuery query, StillWanted) override
    {
        searchQueries.push_back(query);
        // Search pages follow the same rule of 20 before the cursor as the feed. The text and
        // filters are logged but do not narrow the result, so what a search finds is decided by
        // `found` alone.
        return Task<Posts>::ready(pageOf(found, query.cursor));
    }
    Task<std::vector<AuthorSearchResult>> searchAuthors(QString, StillWanted) override
    {
        return Task<std::vector<AuthorSearchResult>>::ready(authors);
    }
    Task<std::vector<TagSearchResult>> searchTags(QString) override
    {
        return Task<std::vector<TagSearchResult>>::ready({});
    }
    Task<Posts> fetchPostsByTags(
        QStringList, OrderedSet<QString>, std::optional<ContentType>) override
    {
        return Task<Posts>::ready({});
    }
    Task<ReactionCounts> upsertReaction(QString) override
    {
        // The refusal carries its code in the exception. The card turns this one into "You can't
        // react to this post."
        if (refuseReactions)
            return Task<ReactionCounts>::failed(std::make_exception_ptr(CommunityReactionException(
                QStringLiteral("refused"), { .code = QStringLiteral("42501") })));
        // The reply is one fire whatever the post had before, so a count of 1 after a toggle is
        // the backend's answer.
        ReactionCounts counts;
        counts.set(QStringLiteral("fire"), 1);
        return Task<ReactionCounts>::ready(counts);
    }
    Task<void> updatePostMetadata(
        QString, QString title, QString, QStringList tags, std::optional<ExerciseMetadata>) override
    {
        // An edit is logged as "title | tags", for instance "New title | a", with several tags
        // joined by commas. It is logged before the hold is looked at, so a pending edit is
        // already in the list.
        updates << title + QStringLiteral(" | ") + tags.join(u',');
        return holdUpdates ? holdUpdates->task() : Task<void>::ready();
    }

    Posts feed;
    Posts found;
    std::vector<AuthorSearchResult> authors;
    bool holdFeed = false;
    bool refuseReactions = false;
    // Each feed page fails with this text, when set.
    std::optional<QString> feedFailure;
    // The page sits beside its completer and stays editable until it is released, which lets a
    // test add a post to an answer that is already under way.
    std::vector<std::pair<Completer<Posts>, Posts>> held;
    std::vector<CommunityFeedQuery> feedQueries;
    std::vector<CommunityFeedQuery> searchQueries;
    // One entry for each batch call, so back() is the latest batch and not a running total of ids.
    std::vector<QStringList> reactionAsks;
    std::vector<QStringList> playAsks;
    QStringList updates;
    // Edits answered only when the test completes it.
    Completer<void>* holdUpdates = nullptr;
};

class CommunityPaging : public SettingsScreenTest {
protected:
    void SetUp() override
    {
        SettingsScreenTest::SetUp();
        // Registered here, ahead of the openAsCoach call in the tests. The cast gives the override
        // the provider's base type instead of the scripted subclass.
        overrideWith(remoteCommunityRepositoryProvider.overrideWithValue(
            std::static_pointer_cast<RemoteCommunityRepository>(backend)));
    }
    // The search results view, 800 by 600, showing what a search for `text` found.
    std::unique_ptr<CommunitySearchResultsView> searchResults(const QString& text)
    {
        // The view is a child of host as well as owned by the returned pointer. That works as long
        // as the pointer dies before host, because a destroyed QWidget takes itself off its
        // parent's list. The tag pill test relies on the parentage when it maps positions to host.
        auto view
            = std::make_unique<CommunitySearchResultsView>(container(), router.get(), host.get());
        view->resize(800, 600);
        view->show();
        container().notifier(communitySearchTextProvider)->setSearchText(text);
        advance(std::chrono::milliseconds(400));
        return view;
    }
    std::unique_ptr<CommunityGalleryWidget> gallery()
    {
        auto made = std::make_unique<CommunityGalleryWidget>(container(), router.get(), host.get());
        made->resize(900, 760);
        // Showing and settling is enough for the first page to arrive. With `holdFeed` set
        // beforehand, the gallery comes back with that request still open.
        made->show();
        settle();
        return made;
    }

    // Created with the fixture object, before SetUp runs, so the override and the tests share the
    // same instance.
    std::shared_ptr<ScriptedCommunity> backend = std::make_shared<ScriptedCommunity>();
};

TEST(GallerySwipeHint, BouncesUpEightAndBackThenFadesFromSevenTenthsOfTheCycle)
{
    // The way back from 0.4 to 0.8 follows a cubic: at 0.6 half of it has passed, and -8 * (1 -
    // 0.5^3) is -7; at 0.7 three quarters have, which gives -4.625. The fade from 0.7 to 1.0 is
    // cubic as well: at 0.8 a third has passed, and 0.7 * (2/3)^3 is 0.2074074074.
    const struct {
        double value;
        double offset;
        double opacity;
    } cases[] = {
        { 0.0, 0, 0.7 },
        { 0.4, -8, 0.7 },
        { 0.6, -7, 0.7 },
        { 0.8, 0, 0.2074074074 },
        { 0.7, -4.625, 0.7 },
        { 1.0, 0, 0 },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.value);
        EXPECT_NEAR(GallerySwipeHint::offset(each.value), each.offset, 1e-9);
        EXPECT_NEAR(GallerySwipeHint::opacity(each.value), each.opacity, 1e-9);
    }
}

// A feed that cannot be had says why in at most four lines, the last ending in "…".
TEST_F(CommunityPaging, AFailedFeedSaysWhyInAtMostFourLines)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    QString reason;
    // The phrase has 40 characters, so the reason grows to 1600, far more than four lines of the
    // gallery can hold.
    for (int i = 0; i < 40; ++i)
        reason += QStringLiteral("the backend answered with an error page ");
    // Set before gallery(), since building the gallery already sends the first request.
    backend->feedFailure = reason;
    const auto view = gallery();
    settle();
    ASSERT_EQ(view->shows(), CommunityGalleryWidget::Shows::error);
    auto* detail = view->findChild<LinesLabel*>(QStringLiteral("feedMessageDetail"));
    ASSERT_NE(detail, nullptr);
    const QStringList lines = detail->shownLines();
    EXPECT_EQ(lines.size(), 4);
    // The size check above does not stop the test, and back() on an empty list is undefined, hence
    // the guard for emptiness.
    EXPECT_TRUE(!lines.isEmpty() && lines.back().endsWith(QChar(0x2026)));
    backend->feedFailure.reset();
}

// A card's title takes two whole lines at most, the second ending in "…", its own line breaks
// read as spaces; the band under it is as high as the lines it holds, so none is cut through.
TEST_F(CommunityPaging, ACardsLongTitleTakesTwoWholeLinesAndItsBandHoldsThem)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    QString title = QStringLiteral("Wing play\n");
    for (int i = 0; i < 12; ++i)
        title += QStringLiteral("counter-pressing trap on the left ");
    // The second post keeps its short title "Post 1", so the loop also checks that a one-line
    // title gets no ellipsis and a band that fits a single line.
    Posts posts = postsOf(2, "t");
    posts[0] = posts[0].copyWith({ .title = title.trimmed() });
    backend->feed = posts;
    const auto view = gallery();
    ASSERT_EQ(view->shows(), CommunityGalleryWidget::Shows::pager);
    for (int page : { 0, 1 }) {
        SCOPED_TRACE(page);
        view->goToPage(page);
        // Time for the change of page to finish before currentCard() is asked which card is in
        // view.
        advance(600ms);
        settle();
        CommunityFeedCard* card = view->currentCard();
        ASSERT_NE(card, nullptr);
        auto* label = card->findChild<LinesLabel*>(QStringLiteral("cardTitle"));
        ASSERT_NE(label, nullptr);
        const QStringList lines = label->shownLines();
        ASSERT_EQ(lines.size(), page == 0 ? 2 : 1);
        EXPECT_EQ(lines.back().endsWith(QChar(0x2026)), page == 0);
        if (page == 0) {
            EXPECT_TRUE(lines.front().startsWith(QStringLiteral("Wing play counter")));
        }
        EXPECT_GE(label->height(), int(lines.size()) * QFontMetrics(label->font()).lineSpacing());
        const QWidget* band = label->parentWidget();
        EXPECT_TRUE(band->rect().contains(label->geometry()));
        // The band has to take exactly the height it asks for at its width. A fixed height would
        // leave a gap under one line or cut through the second.
        EXPECT_EQ(band->height(), band->heightForWidth(band->width()));
    }
}

// The feed's pull shows the indicator every pull to refresh shows, until the feed is fresh.
TEST_F(CommunityPaging, APullOnTheFeedShowsTheSharedIndicatorUntilTheFeedIsFresh)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    backend->feed = postsOf(3, "p");
    const auto view = gallery();
    ASSERT_EQ(view->shows(), CommunityGalleryWidget::Shows::pager);
    // Switched on after the first page has come, so the pager is up and the refresh alone stays
    // open.
    backend->holdFeed = true;
    view->pullToRefresh();
    settle();
    auto* indicator = findWidget<PullRefreshIndicator>(view.get());
    ASSERT_NE(indicator, nullptr);
    ASSERT_TRUE(indicator->isVisible());
    EXPECT_TRUE(indicator->ring()->isTurning());
    const QImage drawn = view->grab(indicator->geometry()).toImage();
    const ColorScheme& scheme = currentTheme().scheme;
    const test::RingReading ring
        = test::readRing(drawn, QPoint(drawn.width() / 2, drawn.height() / 2),
            PullRefreshIndicator::kDiscDiameter / 2 - 3, scheme.tertiary, scheme.surface);
    EXPECT_GE(ring.raysCrossed, 2);
    EXPECT_GE(ring.stroke, 2);
    EXPECT_LE(ring.stroke, 3);
    EXPECT_TRUE(ring.groundElsewhere) << "on the surface's disc";
    // Holding ends before the release, so a request made in reaction to the answer would be served
    // at once and not keep the indicator up.
    backend->holdFeed = false;
    backend->release();
    settle();
    EXPECT_FALSE(indicator->isVisible());
}

TEST_F(CommunityPaging, TheGalleryAsksForTheNextPageNearTheEndOnceAndSaysWhenItIsAll)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    // One post: its page, then the end note; no hint to swipe.
    backend->feed = postsOf(1, "one");
    {
        // The inner scope destroys this gallery before the feed is swapped, so the second gallery
        // starts from a new state.
        const auto view = gallery();
        ASSERT_EQ(view->shows(), CommunityGalleryWidget::Shows::pager);
        EXPECT_EQ(view->pageCount(), 2);
        EXPECT_FALSE(view->swipeHintShown());
        view->goToPage(1);
        EXPECT_TRUE(view->endReached());
        EXPECT_TRUE(shownTexts(view.get()).contains("You've seen everything! Check back later."));
    }

    backend->feed = postsOf(30, "p");
    // The feed's state outlives the gallery that showed it. Without the invalidation the next
    // gallery would still list the single post.
    container().invalidate(communityFeedProvider);
    backend->feedQueries.clear();
    const auto view = gallery();
    ASSERT_EQ(backend->feedQueries.size(), 1u);
    ASSERT_EQ(view->pageCount(), 21) << "20 posts and the page after them";
    EXPECT_TRUE(view->swipeHintShown());
    EXPECT_FALSE(view->endReached());
    // The first three posts' plays and reactions are fetched ahead.
    ASSERT_FALSE(backend->playAsks.empty());
    EXPECT_EQ(backend->playAsks.back(), idsOf(backend->feed, 0, 3));
    EXPECT_EQ(backend->reactionAsks.back(), idsOf(backend->feed, 0, 3));

    // Page 5: reactions of posts 3 to 7, plays of posts 4 to 6; no next page yet.
    view->goToPage(5);
    settle();
    EXPECT_FALSE(view->swipeHintShown());
    // Reactions reach two posts to either side of page 5, which is 3 to 7, and plays reach one,
    // which is 4 to 6. The end given to idsOf is exclusive.
    EXPECT_EQ(backend->reactionAsks.back(), idsOf(backend->feed, 3, 8));
    EXPECT_EQ(backend->playAsks.back(), idsOf(backend->feed, 4, 7));
    EXPECT_EQ(backend->feedQueries.size(), 1u);

    // Index 16 fetches nothing, 17 asks for the next page, 18 and 19 while it loads nothing more.
    backend->holdFeed = true;
    view->goToPage(16);
    settle();
    EXPECT_EQ(backend->feedQueries.size(), 1u);
    view->goToPage(17);
    settle();
    // With 20 posts listed, index 17 is the third from the end. Asking there gives the next page
    // time to come before the user runs out of posts.
    ASSERT_EQ(backend->feedQueries.size(), 2u);
    EXPECT_EQ(backend->feedQueries[1].cursor, std::optional(backend->feed[19].createdAt()))
        << "strictly before the last listed post";
    view->goToPage(18);
    view->goToPage(19);
    settle();
    // A request already under way blocks another one. Otherwise pages 18 and 19 would each ask for
    // the same cursor again.
    EXPECT_EQ(backend->feedQueries.size(), 2u);
    view->goToPage(20);
    settle();
    EXPECT_FALSE(view->endReached()) << "a spinner while the page loads";
    backend->release();
    settle();
    // 30 posts and the end note. Page 20, a spinner until now, has become the page of post 20
    // without the user being moved.
    EXPECT_EQ(view->pageCount(), 31);
    EXPECT_EQ(view->currentPage(), 20) << "the user stays where they are";
    view->goToPage(30);
    settle();
    EXPECT_TRUE(view->endReached());
    EXPECT_TRUE(shownTexts(view.get()).contains("You've seen everything! Check back later."));
    // The second page brought ten posts, fewer than a full page of 20, and reaching the end does
    // not ask for a third.
    EXPECT_EQ(backend->feedQueries.size(), 2u);

    // Back on the first post the hint shows again, and fades away by itself.
    view->goToPage(0);
    EXPECT_TRUE(view->swipeHintShown());
    // The hint is still there at 3500 ms and gone at 3700 ms, so its fade ends between the two.
    advance(3500ms);
    EXPECT_TRUE(view->swipeHintShown()) << "fading";
    advance(200ms);
    EXPECT_FALSE(view->swipeHintShown());
    view->resize(900, 700);
    settle();
    EXPECT_FALSE(view->swipeHintShown()) << "until the user comes back to the first post";
}

// A later page tells the reaction holders only of the posts it brings, and never with counts from
// before a reaction that settled while it loaded.
TEST_F(CommunityPaging, ALaterPageKeepsTheCountsOfPostsItDidNotBringOrTheUserFiredSince)
{
    openAsCoach(signedIn(AuthStatus::authenticated, QStringLiteral("ann@club.org")),
        QStringLiteral("/settings"));
    using Counts = ReactionCounts;
    // What happens to the post between the request for page 2 and its answer.
    enum class Meanwhile { fire, openPostCounts, nothing };
    struct Case {
        const char* name;
        Meanwhile whileLoading;
        // The next page brings the page-1 post again (pages ordered by score overlap), with these
        // counts.
        std::optional<Counts> broughtAgain;
        bool fireAfterwards;
        Counts expected;
    };
    // An empty Counts stands for a record read before the fire: it must not wipe out the 1 that
    // arrived meanwhile. With nothing in between, the page's own count of 7 is the newer one and
    // must win. In the last case the post ends up listed twice, so a later fire has to reach both
    // records.
    const Case cases[] = {
        { "fired while page 2 loads, which brings it again", Meanwhile::fire, Counts {}, false,
            { { "fire", 1 } } },
        { "fired while page 2 loads", Meanwhile::fire, std::nullopt, false, { { "fire", 1 } } },
        { "newer counts of its open post, page 2 without it", Meanwhile::openPostCounts,
            std::nullopt, false, { { "fire", 5 } } },
        { "page 2 brings it again with newer counts", Meanwhile::nothing, Counts { { "fire", 7 } },
            false, { { "fire", 7 } } },
        { "page 2 brought it twice, then fired", Meanwhile::nothing, Counts {}, true,
            { { "fire", 1 } } },
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend->holdFeed = false;
        // The round goes into the ids, "r1-3" and then "r2-3", so a case gets a reactions provider
        // of its own and inherits no counts from the case before.
        backend->feed = postsOf(30, QStringLiteral("r%1-").arg(++round).toLatin1().constData());
        container().invalidate(communityFeedProvider);
        Task<Posts> first = container().readFuture(communityFeedProvider);
        settle();
        ASSERT_TRUE(first.hasValue());
        ASSERT_EQ(first.result().size(), 20u);
        // Post 3 is on the first page. Page 2 starts strictly after post 19, so it would not bring
        // this post unless the test adds it.
        const CommunityPostMetadata post = first.result()[3];
        const auto reactions = container().notifier(postReactionsProvider(post.id()));
        const auto fire = [&] {
            Task<ReactionToggleResult> toggled = reactions->toggleReaction();
            settle();
            ASSERT_TRUE(toggled.isReady());
        };

        backend->holdFeed = true;
        Task<void> more = container().notifier(communityFeedProvider)->loadMore();
        settle();
        // One held page is a precondition of the edit that follows, which changes the last entry
        // in `held`.
        ASSERT_EQ(backend->held.size(), 1u);
        // Puts the page-1 post at the end of the pending page 2. The script sends the stored page
        // on release, so the listener gets eleven posts, one of which it already lists.
        if (c.broughtAgain)
            backend->held.back().second.push_back(
                post.copyWith({ .reactionCounts = *c.broughtAgain }));
        // This has to happen after loadMore and before release. The page then carries counts older
        // than those the post already has.
        if (c.whileLoading == Meanwhile::fire)
            fire();
        else if (c.whileLoading == Meanwhile::openPostCounts)
            reactions->followCounts({ { "fire", 5 } });
        backend->release();
        settle();
        ASSERT_TRUE(more.isReady());
        if (c.fireAfterwards)
            fire();

        EXPECT_EQ(container().read(postReactionsProvider(post.id())).counts, c.expected);
        const Posts listed = *container().read(communityFeedProvider).value();
        if (c.whileLoading == Meanwhile::fire || c.fireAfterwards) {
            // Goes through the whole list and does not stop at the first match, since the post may
            // be listed twice. Records are compared only in the cases with a fire; the others
            // check just the counts held by the post's reactions provider.
            for (const CommunityPostMetadata& record : listed) {
                if (record.id() == post.id()) {
                    EXPECT_EQ(record.reactionCounts(), c.expected) << "every record of the post";
                }
            }
        }
    }
}

TEST_F(CommunityPaging, F5OrADragDownOnTheFirstCardPullsTheFeedFresh)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    backend->feed = postsOf(3, "p");
    auto view = gallery();
    ASSERT_EQ(view->shows(), CommunityGalleryWidget::Shows::pager);
    ASSERT_EQ(backend->feedQueries.size(), 1u);

    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    // The key goes to the widget with the focus, as a real key press would, and to the gallery
    // when nothing has the focus.
    QApplication::sendEvent(
        QApplication::focusWidget() ? QApplication::focusWidget() : view.get(), &f5);
    settle();
    EXPECT_EQ(backend->feedQueries.size(), 2u) << "F5";

    // A drag down on the page's ground, as far as a pull goes.
    QWidget* content = view->findChild<QWidget*>(QStringLiteral("galleryContent"));
    ASSERT_NE(content, nullptr);
    // Sends straight to the content widget, with the global position worked out from the local one
    // so that both agree. Move events carry no changed button but keep the left one in the set of
    // held buttons, as Qt does during a drag.
    const auto send = [content](QEvent::Type type, QPoint at, Qt::MouseButton button,
                          Qt::MouseButtons buttons) {
        QMouseEvent event(
            type, QPointF(at), content->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(content, &event);
    };
    // The drag covers 100 pixels, from y 40 to y 140, in two moves. Letting go is part of the
    // gesture, so the count of queries is read after the release.
    send(QEvent::MouseButtonPress, QPoint(20, 40), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(20, 80), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(20, 140), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(20, 140), Qt::LeftButton, Qt::NoButton);
    settle();
    EXPECT_EQ(backend->feedQueries.size(), 3u) << "the drag";
}

// A card belongs to its post while the post is listed: a fire, a share or a fresh page that
// changes the post's record leaves the card, its Paths and its video page as they were, showing
// the new counts and texts.
TEST_F(CommunityPaging, ACardKeepsItsPathsAndPageWhenItsPostsRecordChanges)
{
    openAsCoach(signedIn(AuthStatus::authenticated, QStringLiteral("ann@club.org")),
        QStringLiteral("/settings"));
    Posts posts = postsOf(3, "p");
    for (CommunityPostMetadata& post : posts)
        post = post.copyWith({ .videoUrl = QStringLiteral("https://youtu.be/dQw4w9WgXcQ") });
    backend->feed = posts;
    const auto view = gallery();
    ASSERT_EQ(view->shows(), CommunityGalleryWidget::Shows::pager);
    CommunityFeedCard* card = view->currentCard();
    ASSERT_NE(card, nullptr);
    // The open Paths and the chosen page live in the card widget and not in the post. A card
    // rebuilt for the new record would lose both, which is what the checks at the end would show.
    card->togglePaths();
    card->goToPage(1);
    advance(320ms);
    ASSERT_EQ(card->currentPage(), 1);

    Task<void> fire = card->toggleFire();
    settle();
    container().notifier(communityFeedProvider)->incrementShareCount(posts[0].id());
    settle();
    ASSERT_EQ(view->currentCard(), card);
    EXPECT_EQ(card->post().shareCount(), 1);
    // The button is looked up by its accessible name because its text is the share count, which
    // changes during the test.
    const auto shareButton = [card] {
        for (QToolButton* button : card->actionColumn()->findChildren<QToolButton*>())
            if (button->accessibleName() == "Share")
                return button;
        return static_cast<QToolButton*>(nullptr);
    };
    ASSERT_NE(shareButton(), nullptr);
    EXPECT_EQ(shareButton()->text(), "1");
    // Built from the post as first listed, so this record does not have the share counted locally.
    // After the refresh the test therefore looks at the title, the Paths and the page, and not at
    // the share count.
    backend->feed[0] = posts[0].copyWith({ .title = QStringLiteral("Post 0, renamed") });
    Task<void> refreshed = container().notifier(communityFeedProvider)->refresh();
    settle();

    // Compares pointers: an equal looking card built anew would fail here.
    ASSERT_EQ(view->currentCard(), card) << "the same card";
    EXPECT_EQ(card->post().title(), "Post 0, renamed");
    EXPECT_TRUE(card->showsPaths());
    EXPECT_EQ(card->currentPage(), 1);
    EXPECT_EQ(card->pageDots()->currentPage(), 1);
    const QStringList texts = shownTexts(card);
    EXPECT_TRUE(texts.contains("Post 0, renamed")) << texts.join(u'|').toStdString();
    // contains() on a string list matches whole entries, so "Post 0, renamed" does not count as
    // "Post 0". A hit would mean a label that still shows the old title.
    EXPECT_FALSE(texts.contains("Post 0"));
}

// A filter chosen while the feed's first page still loads: the feed ends on the filter's page,
// whichever answer comes first, never on the first page's "superseded" failure.
TEST_F(CommunityPaging, AFilterChosenWhileTheFirstPageLoadsEndsOnItsPage)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    backend->feed = postsOf(3, "p");
    backend->holdFeed = true;
    auto view = gallery();
    ASSERT_EQ(backend->feedQueries.size(), 1u);
    container().notifier(communityContentTypeFilterProvider)->setFilter(ContentType::exercise);
    // Long enough for the 250 ms that a filter change waits before it fetches. The first page is
    // still unanswered, so two requests are now open.
    advance(300ms);
    ASSERT_EQ(backend->feedQueries.size(), 2u);
    backend->holdFeed = false;
    // The filter's page is answered first and the outdated first page after it. A feed that simply
    // took the last answer, or its failure, would end in the wrong state.
    backend->releaseNewestFirst();
    settle();
    const auto state = container().read(communityFeedProvider);
    EXPECT_FALSE(state.hasError());
    ASSERT_TRUE(state.hasValue());
    EXPECT_EQ(state.value()->size(), 3u);
    EXPECT_EQ(view->shows(), CommunityGalleryWidget::Shows::pager);
}

TEST_F(CommunityPaging, FilterChangesSettleBeforeOneFetchAndAnOldFeedIsFetchedOnReturn)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    backend->feed = postsOf(3, "p");
    backend->found = postsOf(2, "s");
    auto view = gallery();
    ASSERT_EQ(backend->feedQueries.size(), 1u);
    auto* sort = container().notifier(communitySortModeProvider).get();

    // Twice within 250 ms: back to the query in force, nothing fetched.
    sort->toggle();
    advance(100ms);
    sort->toggle();
    // The second toggle came at 100 ms, so at 400 ms its own wait is long over. No fetch is
    // therefore due to the query being unchanged, not to the test looking too early.
    advance(300ms);
    EXPECT_EQ(backend->feedQueries.size(), 1u);
    // Once: the first page with the new order 250 ms later.
    sort->toggle();
    // Stops one millisecond short of the wait, and the next step completes it. Together they pin
    // the delay to exactly 250 ms.
    advance(249ms);
    EXPECT_EQ(backend->feedQueries.size(), 1u);
    advance(1ms);
    ASSERT_EQ(backend->feedQueries.size(), 2u);
    EXPECT_EQ(backend->feedQueries[1].sort, CommunityFeedSort::trending);
    // A new order starts from the top. A cursor taken from the former order would skip posts.
    EXPECT_FALSE(backend->feedQueries[1].cursor);

    // While a search text stands, the content type searches again and leaves the feed; the sort
    // refetches the feed only.
    container().notifier(communitySearchTextProvider)->setSearchText(QStringLiteral("press"));
    advance(400ms);
    ASSERT_EQ(view->shows(), CommunityGalleryWidget::Shows::search);
    ASSERT_EQ(backend->searchQueries.size(), 1u);
    container().notifier(communityContentTypeFilterProvider)->setFilter(ContentType::exercise);
    advance(300ms);
    ASSERT_EQ(backend->searchQueries.size(), 2u);
    EXPECT_EQ(backend->searchQueries[1].contentTypeFilter, std::optional(ContentType::exercise));
    EXPECT_EQ(backend->searchQueries[1].searchText, std::optional(QStringLiteral("press")));
    EXPECT_EQ(backend->feedQueries.size(), 2u);
    // While results are shown the feed is out of sight, yet its query changes with the sort, so it
    // is fetched without another search being sent.
    sort->toggle();
    advance(300ms);
    EXPECT_EQ(backend->feedQueries.size(), 3u);
    EXPECT_EQ(backend->searchQueries.size(), 2u);
    container().notifier(communitySearchTextProvider)->clear();
    settle();
    EXPECT_EQ(view->shows(), CommunityGalleryWidget::Shows::pager);

    // The feed outlives the gallery: coming back 10 s after its last fetch fetches nothing,
    // 30 s after it fetches the first page again.
    view.reset();
    advance(10s);
    view = gallery();
    EXPECT_EQ(backend->feedQueries.size(), 3u);
    view.reset();
    // The 10 s and 20 s add up to 30 s since the last fetch, because coming back in between
    // fetched nothing and so did not make the feed any younger.
    advance(20s);
    view = gallery();
    ASSERT_EQ(backend->feedQueries.size(), 4u);
    EXPECT_FALSE(backend->feedQueries[3].cursor);
}

// A search result's card is the theme's card with high contrast: outlined and raised.
TEST_F(CommunityPaging, SearchResultCardsAreRaisedAndOutlinedInHighContrastOnly)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    backend->found = postsOf(3, "s");
    for (const bool contrast : { false, true }) {
        SCOPED_TRACE(contrast ? "high contrast" : "normal");
        const ScopedContrast scoped(contrast);
        // Built inside the loop, after the contrast was switched, and destroyed before `scoped`,
        // so the view lives wholly under one setting.
        CommunitySearchResultsView view(container(), router.get(), host.get());
        view.resize(800, 600);
        view.show();
        // The two rounds use different texts, so the second one is a change of text and leads to a
        // search of its own.
        container()
            .notifier(communitySearchTextProvider)
            ->setSearchText(contrast ? QStringLiteral("press") : QStringLiteral("pass"));
        advance(400ms);
        ASSERT_EQ(view.shows(), CommunitySearchResultsView::Shows::results);
        const QList<QWidget*> cards
            = view.findChildren<QWidget*>(QStringLiteral("searchResultCard"));
        ASSERT_FALSE(cards.isEmpty());
        EXPECT_EQ(outlinedAsCard(cards.front()), contrast);
        EXPECT_EQ(raisedAsCard(cards.front()), contrast);
    }
}

// A result's still is cut to its rounded corners: the card's own ground shows in them.
TEST_F(CommunityPaging, SearchResultStillsAreCutToTheirRoundedCorners)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    backend->found = postsOf(2, "s");
    const auto view = searchResults(QStringLiteral("pass"));
    ASSERT_EQ(view->shows(), CommunitySearchResultsView::Shows::results);
    auto* card = view->findChild<QWidget*>(QStringLiteral("searchResultCard"));
    ASSERT_TRUE(card);
    auto* still = card->findChild<QWidget*>(QStringLiteral("resultStill"));
    ASSERT_TRUE(still);
    ASSERT_EQ(still->size(), QSize(56, 56));
    // The whole card is grabbed and not just the still, so that whatever shows through a cut
    // corner is in the picture.
    const QImage picture = card->grab().toImage();
    const QRect at(still->mapTo(card, QPoint(0, 0)), still->size());
    // The card's ground just left of the still, and what the still draws in its middle.
    const QRgb ground = picture.pixel(at.left() - 3, at.center().y());
    // QRect's right and bottom edges are the last pixels inside it, so these four points all
    // belong to the still. With square corners they would show its picture.
    for (const QPoint corner : { at.topLeft(), at.topRight(), at.bottomLeft(), at.bottomRight() })
        EXPECT_EQ(picture.pixel(corner), ground) << corner.x() << "," << corner.y();
    // Away from the corners, the still's own picture.
    EXPECT_NE(picture.pixel(at.center()), ground);
}

// A found post's tag pills stand on the page the see-through card shows, apart from it in every
// theme, their words readable on them.
TEST_F(CommunityPaging, SearchResultTagPillsStandApartFromThePageInEveryTheme)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    Posts found = postsOf(1, "s");
    found[0] = found[0].copyWith({ .tags
        = QStringList { QStringLiteral("press"), QStringLiteral("cup"), QStringLiteral("u16") } });
    backend->found = found;
    // The theme host is shared by the whole process. The theme found here is put back at the end,
    // so that later tests do not run under the last one of the loop.
    const AppTheme before = currentTheme();
    // The colour most often drawn in `r` (the fill of a shape, the ground around it).
    const auto mostOften = [](const QImage& image, const QRect& r) {
        // Both loops include their upper bound, because right() and bottom() of a QRect are the
        // last column and row inside it. Counting exact colours lets a flat fill win over the many
        // blended shades at the edges of letters.
        std::map<QRgb, int> counts;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ++counts[image.pixel(x, y)];
        return QColor(std::max_element(counts.begin(), counts.end(), [](auto a, auto b) {
            return a.second < b.second;
        })->first);
    };
    for (const NamedTheme& theme : everyTheme()) {
        SCOPED_TRACE(theme.name.toStdString());
        ThemeHost::instance().setTheme(theme.theme, false);
        const auto view = searchResults(QStringLiteral("press"));
        ASSERT_EQ(view->shows(), CommunitySearchResultsView::Shows::results);
        // The picture is taken while the results stand. The text is cleared after it, so that
        // searching for "press" under the next theme is a change again.
        const QImage image = drawn(*host);
        container().notifier(communitySearchTextProvider)->setSearchText(QString());
        const QList<QLabel*> pills = view->findChildren<QLabel*>(QStringLiteral("resultTag"));
        ASSERT_EQ(pills.size(), 3);
        for (QLabel* pill : pills) {
            const QRect r(pill->mapTo(host.get(), QPoint(0, 0)), pill->size());
            // Two pixels are taken off all round, which keeps the pill's rounded edge out of the
            // count. Of what is left the fill covers more than the letters do.
            const QColor fill = mostOften(image, r.adjusted(2, 2, -2, -2));
            // Under the pill, between it and the card's edge: the page.
            const QColor ground = mostOften(image, QRect(r.left(), r.bottom() + 2, r.width(), 2));
            EXPECT_GE(Tones::contrastRatio(fill, ground), 1.3)
                << pill->text().toStdString() << ": " << fill.name().toStdString() << " on "
                << ground.name().toStdString();
            // 4.5 is the contrast ratio WCAG asks of normal text at level AA.
            EXPECT_GE(drawnRatio(image, r.adjusted(1, 1, -1, -1)), 4.5)
                << pill->text().toStdString() << " (its text)";
        }
    }
    ThemeHost::instance().setTheme(before, false);
}

// The gallery's filter bar casts the theme's scrolled elevation once search results scroll
// under it, eight with high contrast, and none once the search ends.
TEST_F(CommunityPaging, TheFilterBarCastsItsShadowOnceResultsScrollUnderIt)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    backend->feed = postsOf(3, "p");
    backend->found = postsOf(12, "s");
    const ScopedContrast scoped(true);
    const auto view = gallery();
    container().notifier(communitySearchTextProvider)->setSearchText(QStringLiteral("press"));
    advance(400ms);
    ASSERT_EQ(view->shows(), CommunityGalleryWidget::Shows::search);
    QScrollArea* list = nullptr;
    // More than one list may carry this name, so the visible one is taken.
    for (QScrollArea* each : view->findChildren<QScrollArea*>(QStringLiteral("searchResultList")))
        if (each->isVisible())
            list = each;
    expectBarShadowFollows(view.get(), list);
    ASSERT_NE(list, nullptr);
    list->verticalScrollBar()->setValue(40);
    ASSERT_NE(castBarShadow(view.get()), nullptr);
    container().notifier(communitySearchTextProvider)->setSearchText(QString());
    advance(400ms);
    EXPECT_EQ(castBarShadow(view.get()), nullptr) << "the feed again";

    // Under a row of authors the posts scroll under that row, and only there.
    backend->authors = { { QStringLiteral("coach_ann"), QStringLiteral("Ann Coach"), 12 } };
    container().notifier(communitySearchTextProvider)->setSearchText(QStringLiteral("pass"));
    advance(400ms);
    QScrollArea* authors = nullptr;
    list = nullptr;
    for (QScrollArea* each : view->findChildren<QScrollArea*>())
        if (each->isVisible() && each->objectName() == QStringLiteral("searchAuthorRow"))
            authors = each;
        else if (each->isVisible() && each->objectName() == QStringLiteral("searchResultList"))
            list = each;
    ASSERT_NE(authors, nullptr);
    ASSERT_NE(list, nullptr);
    // Scroll bars clamp their value. If the posts fitted without scrolling, setting 40 would leave
    // the list at 0 and the check for a shadow would prove nothing.
    ASSERT_GT(list->verticalScrollBar()->maximum(), 0);
    list->verticalScrollBar()->setValue(40);
    QApplication::processEvents();
    int cast = 0;
    // Goes over all bar shadows in the gallery and counts those that are cast. The one expected
    // lies directly under the author row: a sibling of it that starts one row below its last
    // pixel.
    for (QWidget* each : view->findChildren<QWidget*>(QStringLiteral("scrolledBarShadow")))
        if (auto* shadow = dynamic_cast<ScrolledBarShadow*>(each);
            shadow && shadow->isCast() && shadow->isVisible()) {
            ++cast;
            EXPECT_EQ(shadow->parentWidget(), authors->parentWidget());
            EXPECT_EQ(shadow->y(), authors->geometry().bottom() + 1);
        }
    EXPECT_EQ(cast, 1);
}

TEST_F(CommunityPaging, SearchResultsPageFromTheirEighteenthRowAndAuthorsWearTheirAtSign)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    // 12 posts are less than a page, so the list is complete at once. 30 come as 20 and then 10,
    // with a spinner at the end of the list until the second page is in.
    const struct {
        int found;
        int rowsAfterScroll;
        bool spinner;
    } cases[] = { { 12, 12, false }, { 30, 30, true } };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.found);
        backend->found = postsOf(each.found, "s");
        backend->authors = { { QStringLiteral("coach_ann"), QStringLiteral("Ann Coach"), 12 } };
        backend->searchQueries.clear();
        CommunitySearchResultsView view(container(), router.get(), host.get());
        view.resize(800, 600);
        view.show();
        container().notifier(communitySearchTextProvider)->setSearchText(QStringLiteral("press"));
        advance(400ms);
        ASSERT_EQ(view.shows(), CommunitySearchResultsView::Shows::results);
        ASSERT_EQ(backend->searchQueries.size(), 1u);
        EXPECT_EQ(view.findChildren<QWidget*>(QStringLiteral("searchResultCard")).size(),
            std::min(each.found, 20));
        // A round avatar with the at sign opens the author's chip.
        QStringList avatars;
        for (const QLabel* avatar : view.findChildren<QLabel*>(QStringLiteral("authorAvatar")))
            avatars << avatar->text();
        EXPECT_EQ(avatars, QStringList { "@" });

        ASSERT_NE(view.postList(), nullptr);
        // Both sides are negated to compare a pointer with a bool: the spinner must exist exactly
        // when the case says so.
        EXPECT_EQ(!view.postList()->findChild<ProgressMark*>(QStringLiteral("searchMoreSpinner")),
            !each.spinner);
        // Row 17 coming into view asks for nothing yet; row 18 does, once.
        const auto scrollTo = [&](int row) {
            // Puts the card's top edge on the last visible row of the viewport. A card at y 1000
            // in a viewport 600 high needs the value 401, which shows rows 401 to 1000. The list
            // and the cards are looked up on each call, since a new page may have changed them.
            QScrollArea* list = view.postList();
            QWidget* card = view.findChildren<QWidget*>(QStringLiteral("searchResultCard"))[row];
            list->verticalScrollBar()->setValue(
                card->mapTo(list->widget(), QPoint(0, 0)).y() - list->viewport()->height() + 1);
            settle();
        };
        const auto scrollToEnd = [&] {
            QScrollBar* bar = view.postList()->verticalScrollBar();
            bar->setValue(bar->maximum());
            settle();
        };
        if (each.found > 20) {
            // Rows are counted from 0, so 16 is the 17th row and 17 the 18th. As in the gallery,
            // the next page is asked for at the third row from the end of the 20 loaded.
            scrollTo(16);
            EXPECT_EQ(backend->searchQueries.size(), 1u);
            scrollTo(17);
            ASSERT_EQ(backend->searchQueries.size(), 2u);
            EXPECT_EQ(
                backend->searchQueries[1].cursor, std::optional(backend->found[19].createdAt()));
            EXPECT_GT(view.postList()->verticalScrollBar()->value(), 0)
                << "the longer list keeps the place the user scrolled to";
            EXPECT_TRUE(
                !view.postList()->findChild<ProgressMark*>(QStringLiteral("searchMoreSpinner")))
                << "the last page came";
        }
        scrollToEnd();
        EXPECT_EQ(backend->searchQueries.size(), each.found > 20 ? 2u : 1u)
            << "no more pages are asked for";
        EXPECT_EQ(view.findChildren<QWidget*>(QStringLiteral("searchResultCard")).size(),
            each.rowsAfterScroll);
        // Empties the text, so that setting "press" in the next round counts as a change and
        // starts a search.
        container().notifier(communitySearchTextProvider)->clear();
        settle();
    }
}

TEST_F(CommunityPaging, ARefusedFireSaysSoAndAnEditSaysItWasSaved)
{
    openAsCoach(signedIn(AuthStatus::authenticated, QStringLiteral("ann@club.org")),
        QStringLiteral("/settings"));
    CommunityPostMetadata post = postsOf(1, "p").front();
    CommunityFeedCard card(container(), router.get(), post, false, false, host.get());
    card.resize(900, 1600);
    card.show();
    settle();
    const auto fire = [&] { return container().read(postReactionsProvider(post.id())); };

    Task<void> allowed = card.toggleFire();
    settle();
    EXPECT_EQ(takeSnackText(), QString()) << "an applied fire says nothing";
    EXPECT_EQ(fire().userReaction, std::optional(ReactionType::fire));

    backend->refuseReactions = true;
    // The post already has the user's fire, so this toggle would take it back. Being refused, it
    // has to leave the fire in place.
    Task<void> refused = card.toggleFire();
    settle();
    EXPECT_EQ(takeSnackText(), "You can't react to this post.");
    EXPECT_EQ(fire().userReaction, std::optional(ReactionType::fire)) << "rolled back";

    CommunityPostMetadata::Fields fields;
    fields.id = QStringLiteral("p1");
    fields.title = QStringLiteral("Old title");
    fields.tags = { QStringLiteral("a") };
    auto* sheet = new EditPostMetadataSheet(container(), CommunityPostMetadata(std::move(fields)),
        QStringLiteral("user-1"), host.get());
    // The qualified call runs QWidget's own show(), whatever the sheet class declares under that
    // name.
    sheet->QWidget::show();
    // The spaces around the title are trimmed on saving, and the untouched tag goes along: the
    // backend logs "New title | a".
    sheet->titleField()->setText(QStringLiteral("  New title "));
    Task<void> saving = sheet->save();
    settle();
    EXPECT_EQ(backend->updates, QStringList { "New title | a" });
    EXPECT_EQ(takeSnackText(), "Post updated");
}

TEST_F(CommunityPaging, SavingAPostsDetailsTurnsTheRingInTheSaveButtonUntilTheAnswer)
{
    openAsCoach(signedIn(AuthStatus::authenticated, QStringLiteral("ann@club.org")),
        QStringLiteral("/settings"));
    Completer<void> answer;
    // The backend keeps just a pointer to this completer. It must stay alive as long as an edit
    // may ask for it, and the pointer is cleared before the test ends.
    backend->holdUpdates = &answer;
    CommunityPostMetadata::Fields fields;
    fields.id = QStringLiteral("p1");
    fields.title = QStringLiteral("Old title");
    auto* sheet = new EditPostMetadataSheet(container(), CommunityPostMetadata(std::move(fields)),
        QStringLiteral("user-1"), host.get());
    sheet->QWidget::show();
    settle();
    QPushButton* save = sheet->saveButton();
    // Label and width are noted before saving, because the ring takes the label's place and the
    // button must neither shrink nor lose its text for good.
    const QString label = save->text();
    const int width = save->width();
    sheet->titleField()->setText(QStringLiteral("New title"));
    Task<void> saving = sheet->save();
    settle();
    auto* ring = findWidget<BusyRing>(save);
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_TRUE(ring->isTurning());
    EXPECT_TRUE(save->text().isEmpty());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(save->width(), width);
    answer.completeError(StateError(QStringLiteral("offline")));
    settle();
    EXPECT_EQ(findWidget<BusyRing>(save), nullptr);
    EXPECT_EQ(save->text(), label);
    EXPECT_TRUE(save->isEnabled()) << "a failed save may be tried again";
    backend->holdUpdates = nullptr;
    delete sheet;
}

TEST_F(CommunityPaging, AShareWithoutAClipAttachesThePostsThumbnailFromPublicStorage)
{
    class RecordingPort final : public CommunitySharePort {
    public:
        Task<void> sharePost(CommunityPostMetadata, std::optional<QString> animation,
            std::optional<QString> image) override
        {
            // An entry is added even when there is no image, so the length of the list counts the
            // shares.
            images.push_back(image);
            animations.push_back(animation);
            return Task<void>::ready();
        }
        std::vector<std::optional<QString>> images;
        std::vector<std::optional<QString>> animations;
    };
    // The server hands out these bytes as the thumbnail, and the test later compares them with the
    // attached file.
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
    LocalHttpServer storage { [png](const LocalHttpServer::Request& request) {
        // Just the thumbnails' public path is served and anything else gets a 404, so a wrongly
        // built address cannot end in an attachment.
        if (request.target().startsWith("/storage/v1/object/public/community-thumbnails/"))
            return LocalHttpServer::answer(200, png, "");
        return LocalHttpServer::answer(404, "{}");
    } };
    ResilientHttpClient http;
    BackendClient client(QUrl(storage.url()), QStringLiteral("key"), http);
    // Posts the backend no longer has: no clip can be made, so the share falls back.
    class Gone final : public CommunityPostDetail {
    public:
        using CommunityPostDetail::CommunityPostDetail;
        // A loaded state without a post, which is neither loading nor an error, so the share need
        // not wait for it.
        PostDetailState build() override { return PostDetailState::data(std::nullopt); }
    };
    overrideWith(communityPostDetailProvider.overrideWith(
        [](const QString& id) { return std::make_shared<Gone>(id); }));
    const auto port = std::make_shared<RecordingPort>();
    overrideWith(supabaseClientProvider.overrideWithValue(&client));
    overrideWith(communitySharePortProvider.overrideWithValue(
        std::static_pointer_cast<CommunitySharePort>(port)));
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));

    // The first id contains a slash on purpose. It is to appear as %2F in the file's name,
    // "share_thumb_with%2Fthumb.png", where a bare slash would be read as a folder. The second
    // thumbnail lies outside the storage, under the reserved .invalid domain that never resolves.
    const struct {
        const char* id;
        QString thumbnail;
        bool attached;
    } cases[] = {
        { "with/thumb",
            storage.url()
                + QStringLiteral("/storage/v1/object/public/community-thumbnails/a/b.png"),
            true },
        { "elsewhere", QStringLiteral("http://example.invalid/thumb.png"), false },
        { "none", QString(), false },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.id);
        CommunityPostMetadata::Fields fields;
        fields.id = QString::fromLatin1(each.id);
        fields.title = QStringLiteral("Press");
        // Leaves the field unset for the last case, which differs from an address that is an empty
        // string.
        if (!each.thumbnail.isEmpty())
            fields.thumbnailUrl = each.thumbnail;
        CommunityFeedCard card(container(), router.get(), CommunityPostMetadata(std::move(fields)),
            false, false, host.get());
        card.show();
        const std::size_t before = port->images.size();
        Task<void> sharing = card.share();
        // The thumbnail comes over a real socket: wait by the clock, not by turns of the loop,
        // which a loaded machine runs through before the answer arrives.
        const QDeadlineTimer deadline(10'000);
        // Ends when the share is done or after ten seconds. If time runs out, the check of the
        // count below fails, so the test does not hang.
        while (!sharing.isReady() && !deadline.hasExpired())
            settle();
        ASSERT_EQ(port->images.size(), before + 1);
        EXPECT_FALSE(port->animations.back());
        EXPECT_EQ(port->images.back().has_value(), each.attached);
        if (each.attached) {
            EXPECT_TRUE(port->images.back()->endsWith("share_thumb_with%2Fthumb.png"))
                << port->images.back()->toStdString();
            QFile file(*port->images.back());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), png);
            // Removes the attached file, so that it is not left behind on the machine.
            file.remove();
        }
    }
}

// The block list's backend: an unblock removes the row, answering `removes` (false: it was gone
// already, unblocked from another device).
class ScriptedBlocks final : public CommunityModerationRepository {
public:
    ScriptedBlocks()
        : CommunityModerationRepository(
            RemoteBackend { nullptr, [] { return false; }, nullptr }, nullptr)
    {
    }
    Task<bool> unblock(QString blockedId) override
    {
        // Logged before the answer is chosen, so listMyBlocks leaves the row out even while the
        // answer is held, and also when it is going to be false.
        unblocked << blockedId;
        if (held)
            return held->task();
        return Task<bool>::ready(removes);
    }
    Task<std::vector<BlockedUser>> listMyBlocks() override
    {
        // Counts the loads, which lets a test tell a list that was fetched again from one that
        // merely stayed the same.
        ++lists;
        std::vector<BlockedUser> left;
        for (const BlockedUser& user : blocked)
            if (!unblocked.contains(user.blockedId))
                left.push_back(user);
        return Task<std::vector<BlockedUser>>::ready(left);
    }
    std::vector<BlockedUser> blocked;
    QStringList unblocked;
    bool removes = true;
    int lists = 0;
    // Unblocks answered only when the test completes it.
    Completer<bool>* held = nullptr;
};

TEST_F(CommunityPaging, UnblockingAMemberWithoutAHandleNamesThemAFormerMember)
{
    const auto blocks = std::make_shared<ScriptedBlocks>();
    const auto member = [](const char* id, std::optional<QString> handle) {
        BlockedUser user;
        user.blockedId = QString::fromLatin1(id);
        user.handle = std::move(handle);
        user.createdAt = DateTime::fromMillisecondsSinceEpoch(1772700000000, true);
        return user;
    };
    blocks->blocked = { member("a", QStringLiteral("coach_ann")), member("b", std::nullopt) };
    overrideWith(communityModerationRepositoryProvider.overrideWithValue(
        std::static_pointer_cast<CommunityModerationRepository>(blocks)));
    overrideWith(
        currentUserIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("user-1"))));
    openAsCoach(signedIn(AuthStatus::authenticated, QStringLiteral("ann@club.org")),
        QStringLiteral("/settings/blocked-accounts"));
    auto* screen = dynamic_cast<BlockedAccountsScreen*>(topPage());
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->body(), BlockedAccountsScreen::Body::list);
    // The first round answers false for a member without a handle. The message still says
    // unblocked and the row still goes, because the block is gone either way.
    const struct {
        const char* id;
        bool removes;
        const char* said;
    } cases[]
        = { { "b", false, "Former member unblocked" }, { "a", true, "@coach_ann unblocked" } };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.said);
        blocks->removes = each.removes;
        const QString name = QString::fromLatin1(each.id) == QStringLiteral("a")
            ? QStringLiteral("@coach_ann")
            : QStringLiteral("Former member");
        // The search climbs from the label with the name through its parents to the settings row
        // around it and takes the button found there. It stays null when the name is not shown or
        // no such row encloses it.
        QPushButton* unblock = nullptr;
        // The Unblock of the row that names the member.
        if (QWidget* title = shown(screen, name))
            for (QWidget* at = title; at && !unblock; at = at->parentWidget())
                if (auto* row = dynamic_cast<SettingsRow*>(at))
                    unblock = row->findChild<QPushButton*>();
        ASSERT_NE(unblock, nullptr);
        click(unblock);
        settle();
        EXPECT_EQ(takeSnackText(), QString::fromUtf8(each.said));
        EXPECT_TRUE(blocks->unblocked.contains(QString::fromLatin1(each.id)));
        EXPECT_FALSE(shownTexts(screen).contains(name));
    }

    // The outcome is told over the window even when the screen that asked has gone meanwhile.
    blocks->blocked.push_back(member("c", QStringLiteral("coach_cy")));
    Completer<bool> answer;
    blocks->held = &answer;
    // A plain widget plays the part of the one that asked, so it can be deleted between the
    // request and its answer while the real screen stays up. Deleting it also takes it off the
    // screen's children, so it is not freed twice.
    auto* asking = new QWidget(screen);
    Task<void> unblocking = ModerationActions::unblock(asking, container(), blocks->blocked.back());
    settle();
    delete asking;
    answer.complete(true);
    settle();
    EXPECT_EQ(takeSnackText(), "@coach_cy unblocked");
    // `answer` ends with this test, so the script must not keep its address.
    blocks->held = nullptr;
}

TEST_F(CommunityPaging, TheBlockedListLoadsAgainByF5AndByAPullPastItsTop)
{
    const auto blocks = std::make_shared<ScriptedBlocks>();
    BlockedUser user;
    user.blockedId = QStringLiteral("a");
    user.handle = QStringLiteral("coach_ann");
    blocks->blocked = { user };
    overrideWith(communityModerationRepositoryProvider.overrideWithValue(
        std::static_pointer_cast<CommunityModerationRepository>(blocks)));
    overrideWith(
        currentUserIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("user-1"))));
    openAsCoach(signedIn(AuthStatus::authenticated, QStringLiteral("ann@club.org")),
        QStringLiteral("/settings/blocked-accounts"));
    auto* screen = dynamic_cast<BlockedAccountsScreen*>(topPage());
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->body(), BlockedAccountsScreen::Body::list);
    // Opening the screen has already loaded the list, so the checks count from here and not from
    // zero.
    const int before = blocks->lists;
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(screen, &f5);
    settle();
    EXPECT_EQ(blocks->lists, before + 1);
    auto* area = screen->findChild<QScrollArea*>(QStringLiteral("blockedList"));
    ASSERT_NE(area, nullptr);
    // An angle of 120 is one notch of an ordinary wheel, and a positive one scrolls up. The single
    // row already stands at the top, so the notch goes past it and counts as a pull.
    QWheelEvent pull(QPointF(20, 20), area->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
        QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &pull);
    settle();
    EXPECT_EQ(blocks->lists, before + 2);
}

} // namespace

} // namespace velmora::testing
