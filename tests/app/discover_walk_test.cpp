#include "app_walk.h"

#include "data/models/sample_play.h"

#include <QCoreApplication>

namespace velmora::testing {
namespace {

// Thirty rugby posts of one author, a second apart: "Walk play 30" is the newest; post g has
// the id postId(g).
QString seedSql()
{
    Strategy play = samplePlay();
    play = play.copyWith({ .activityId = QStringLiteral("rugby") });
    QString data = QString::fromStdString(play.toJson().dump());
    data.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral(
        "INSERT INTO public.community_posts (id, author_display_name, author_handle,"
        " content_type, activity_id, title, tactical_context, tags, strategy_data,"
        " reaction_counts, view_count, created_at) SELECT"
        " ('00000000-0000-4000-8000-0000000000' || lpad(g::text, 2, '0'))::uuid, 'Ann Coach',"
        " 'coach_ann', 'strategy', 'rugby', 'Walk play ' || g, 'Counter from the 22',"
        " ARRAY['press','cup'], '%1', '{\"fire\": 3}'::jsonb, 10 * g,"
        " timestamptz '2026-12-01T00:00:00Z' + g * interval '1 second'"
        " FROM generate_series(1, 30) AS g"
        " ON CONFLICT (id) DO UPDATE SET view_count = EXCLUDED.view_count")
        .arg(data);
}

// The posts of seedSql written into the suite stand-in's database; a second run writes their
// view counts again.
struct SeededFeed : AppWalk {
    static ::testing::AssertionResult seed()
    {
        const Json seeded
            = control("POST", QStringLiteral("/sql"), Json { { "sql", seedSql().toStdString() } });
        if (seeded.is_object() && seeded.empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << seeded.dump();
    }
};

QString postId(int g)
{
    return QStringLiteral("00000000-0000-4000-8000-0000000000%1").arg(g, 2, 10, QLatin1Char('0'));
}

// A post whose card plays in the feed counts one view on the backend, as opening it does.
TEST_F(AppWalk, APostShownInTheFeedCountsAView)
{
    ASSERT_TRUE(SeededFeed::seed());
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(click(QStringLiteral("Discover")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/help")));
    ASSERT_TRUE(waitFor(QStringLiteral("Walk play 30")));
    // The seed gave post 30 three hundred views; the check fails with the count it found.
    const QString check = QStringLiteral(
        "DO $$ DECLARE n integer; BEGIN SELECT view_count INTO n FROM public.community_posts"
        " WHERE id = '%1'; IF n <> 301 THEN RAISE EXCEPTION 'views: %', n; END IF; END $$")
                              .arg(postId(30));
    Json answer;
    for (int round = 0; round < kBackendSeconds * 4; ++round) {
        answer = control("POST", QStringLiteral("/sql"), Json { { "sql", check.toStdString() } });
        if (answer.is_object() && answer.empty())
            break;
        app().settle(0.25);
    }
    EXPECT_TRUE(answer.is_object() && answer.empty()) << answer.dump();
}

// A sideways drag across a library card turns to the next tab and opens nothing; a tap on the
// card still opens its sheet.
TEST_F(AppWalk, ASwipeAcrossACardChangesTheTabAndOpensNothing)
{
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(click(QStringLiteral("Discover")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/help")));
    ASSERT_TRUE(click(QStringLiteral("Library")));
    const QString card = QStringLiteral("2 v 1 Passing Drill");
    ASSERT_TRUE(waitFor(card, 30));
    app().settle(1);
    ASSERT_TRUE(expectOk(QStringLiteral("drag ") + card + QStringLiteral(" @ 0.9 0.5 0.05 0.5")));
    EXPECT_TRUE(waitFor(QStringLiteral("Learn the Basics"), 5)) << "the tutorial tab";
    EXPECT_FALSE(waitFor(QStringLiteral("Save to my Playbook"), 3)) << "the card's sheet opened";
    EXPECT_TRUE(location().startsWith(QStringLiteral("/help"))) << location().toStdString();
    shot(QStringLiteral("app-discover-swiped"));
    ASSERT_TRUE(click(QStringLiteral("Library")));
    ASSERT_TRUE(waitFor(card, 10));
    app().settle(1);
    ASSERT_TRUE(click(card));
    EXPECT_TRUE(waitFor(QStringLiteral("Save to my Playbook"), 10)) << "a tap opens the card";
}

// A new coach opens Discover from the bottom bar, turns the feed's pages with the wheel, saves a
// play into the playbook, opens a play and a profile, searches, opens a found post and asks to
// report it; the tutorials tab opens a lesson and the home tour; a shared post link opens its post.
TEST_F(AppWalk, NewUserBrowsesDiscoverAndReportsAPost)
{
    ASSERT_TRUE(SeededFeed::seed());
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(click(QStringLiteral("Discover")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/help")));
    // The feed, not a route page: the newest post's card with its actions.
    const bool feedShown = waitFor(QStringLiteral("Walk play 30"));
    shot(QStringLiteral("app-discover"));
    ASSERT_TRUE(feedShown);
    EXPECT_TRUE(waitFor(QStringLiteral("@coach_ann")));
    EXPECT_TRUE(waitFor(QStringLiteral("Save")));

    // The wheel turns to the next card.
    ASSERT_TRUE(expectOk(QStringLiteral("wheel Walk play 30")));
    ASSERT_TRUE(waitFor(QStringLiteral("Walk play 29")));
    EXPECT_TRUE(waitGone(QStringLiteral("Walk play 30")));

    // Save copies the play into the playbook: the snack says so, the button turns to "Saved"
    // and the playbook lists the play under the post's title.
    ASSERT_TRUE(click(QStringLiteral("Save")));
    ASSERT_TRUE(waitFor(QStringLiteral("Saved to Playbook")));
    EXPECT_TRUE(waitFor(QStringLiteral("Saved")));
    shot(QStringLiteral("app-saved"));
    ASSERT_TRUE(click(QStringLiteral("Playbook")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-browser")));
    ASSERT_TRUE(waitFor(QStringLiteral("Walk play 29")));
    shot(QStringLiteral("app-playbook-saved"));
    ASSERT_TRUE(click(QStringLiteral("Discover")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/help")));
    ASSERT_TRUE(waitFor(QStringLiteral("Walk play 30")));

    // Open shows the play read-only in the editor; back returns to the feed.
    ASSERT_TRUE(click(QStringLiteral("Open")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-editor")));
    ASSERT_TRUE(send(QStringLiteral("push /help")).startsWith("ok"));
    ASSERT_TRUE(waitFor(QStringLiteral("Walk play 30")));

    // The author's name opens the profile.
    ASSERT_TRUE(click(QStringLiteral("@coach_ann")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/community/profile/coach_ann")));
    ASSERT_TRUE(send(QStringLiteral("push /help")).startsWith("ok"));
    ASSERT_TRUE(waitFor(QStringLiteral("Walk play 30")));

    // Search, a result, its post.
    ASSERT_TRUE(click(QStringLiteral("Search community...")));
    ASSERT_TRUE(type(QStringLiteral("play 7")));
    ASSERT_TRUE(waitFor(QStringLiteral("Walk play 7")));
    shot(QStringLiteral("app-search"));
    ASSERT_TRUE(click(QStringLiteral("Walk play 7")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/community/post/")));
    ASSERT_TRUE(waitFor(QStringLiteral("Counter from the 22")));
    shot(QStringLiteral("app-post"));

    // Signed out, reporting offers the mail way.
    ASSERT_TRUE(click(QStringLiteral("More")));
    ASSERT_TRUE(waitFor(QStringLiteral("Report post")));
    ASSERT_TRUE(click(QStringLiteral("Report post")));
    ASSERT_TRUE(waitFor(QStringLiteral("Report by email")));
    shot(QStringLiteral("app-report-signed-out"));
    ASSERT_TRUE(click(QStringLiteral("Cancel")));

    // The tutorials: a lesson card opens its lesson; the home tour tile goes home to the tour.
    ASSERT_TRUE(send(QStringLiteral("push /help?tab=tutorial")).startsWith("ok"));
    ASSERT_TRUE(waitFor(QStringLiteral("Start Tutorial")));
    shot(QStringLiteral("app-tutorial"));
    ASSERT_TRUE(click(QStringLiteral("Master the Editor")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-editor?sandbox=true&defaultId=")));
    EXPECT_TRUE(location().endsWith(QStringLiteral("&tutorialId=editor_workspace")))
        << qPrintable(location());
    ASSERT_TRUE(send(QStringLiteral("push /help?tab=tutorial")).startsWith("ok"));
    ASSERT_TRUE(waitFor(QStringLiteral("Home screen tour")));
    ASSERT_TRUE(click(QStringLiteral("Home screen tour")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/coach?tour=welcome")));

    // A shared link opens the post.
    ASSERT_TRUE(send(QStringLiteral("push /c/") + postId(12)).startsWith("ok"));
    EXPECT_TRUE(waitFor(QStringLiteral("Walk play 12")));
}

// A post whose title holds a star, behind more newer posts than one page that the backend's
// wildcard also matches: the search still finds it.
TEST_F(AppWalk, AStarSearchFindsAnOlderPost)
{
    Strategy play = samplePlay();
    play = play.copyWith({ .activityId = QStringLiteral("rugby") });
    QString data = QString::fromStdString(play.toJson().dump());
    data.replace(QLatin1Char('\''), QStringLiteral("''"));
    // g = 0 is the post looked for, the oldest; 1 to 24 are near misses.
    const QString sql = QStringLiteral(
        "INSERT INTO public.community_posts (id, author_display_name, author_handle,"
        " content_type, activity_id, title, tactical_context, tags, strategy_data,"
        " reaction_counts, view_count, created_at) SELECT gen_random_uuid(), 'Ann Coach',"
        " 'coach_ann', 'strategy', 'rugby', CASE WHEN g = 0 THEN 'Overlap 3*2 old' ELSE"
        " 'Overlap 3x2 near ' || g END, 'Wide channel', ARRAY['press'], '%1', '{}'::jsonb, 0,"
        " timestamptz '2026-12-02T00:00:00Z' + g * interval '1 second'"
        " FROM generate_series(0, 24) AS g")
                            .arg(data);
    const Json seeded
        = control("POST", QStringLiteral("/sql"), Json { { "sql", sql.toStdString() } });
    ASSERT_TRUE(seeded.is_object() && seeded.empty()) << seeded.dump();
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(click(QStringLiteral("Discover")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/help")));
    ASSERT_TRUE(click(QStringLiteral("Search community...")));
    ASSERT_TRUE(type(QStringLiteral("3*2")));
    ASSERT_TRUE(waitFor(QStringLiteral("Overlap 3*2 old")));
    EXPECT_FALSE(waitFor(QStringLiteral("No results"), 1));
    EXPECT_FALSE(waitFor(QStringLiteral("Overlap 3x2 near 24"), 1)) << "only literal matches";
    shot(QStringLiteral("app-star-search"));
    ASSERT_TRUE(click(QStringLiteral("Overlap 3*2 old")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/community/post/")));
    ASSERT_TRUE(waitFor(QStringLiteral("Wide channel")));
}

// Its users confirm their address through the mailed link.
class SignedInDiscoverWalk : public AppWalk {
protected:
    static void SetUpTestSuite() { SetUpMailingSuite(); }
};

// A coach with an account shares a post through the share sheet, reports it and finds the report
// under My reports, then opens the author's profile with its header and grid of posts.
TEST_F(SignedInDiscoverWalk, ACoachSharesAPostReportsItAndSeesTheAuthorsProfile)
{
    ASSERT_TRUE(SeededFeed::seed());
    // Moderation hid one of the author's posts: other members never see it nor its state.
    const Json hidden = control("POST", QStringLiteral("/sql"),
        Json { { "sql",
            QStringLiteral("UPDATE public.community_posts SET moderation_state = 'hidden',"
                           " moderation_reason = 'spam' WHERE id = '%1'")
                .arg(postId(25))
                .toStdString() } });
    ASSERT_TRUE(hidden.is_object() && hidden.empty()) << hidden.dump();
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    const QString email = QStringLiteral("rhea.report") + suffix + QStringLiteral("@club.org");
    const QString password = QStringLiteral("lantern harbor quietly 42");
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(signUpAndConfirm(app(), QStringLiteral("Rhea Report") + suffix, email, password));
    ASSERT_TRUE(signInOnTab(app(), email, password, true));
    ASSERT_TRUE(click(QStringLiteral("Discover")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/help")));
    ASSERT_TRUE(waitFor(QStringLiteral("Walk play 30")));
    shot(QStringLiteral("app-discover-signed-in"));
    // Share: the clip is made (or the thumbnail or text taken), then the sheet opens.
    ASSERT_TRUE(click(QStringLiteral("Share")));
    const bool sheetShown = waitFor(QStringLiteral("Copy"), 120);
    shot(QStringLiteral("app-share-sheet"));
    ASSERT_TRUE(sheetShown);
    EXPECT_TRUE(waitFor(QStringLiteral("Show in folder"), 5)) << "the clip is attached";
    ASSERT_TRUE(click(QStringLiteral("Copy")));
    ASSERT_TRUE(waitFor(QStringLiteral("Copied")));
    ASSERT_TRUE(click(QStringLiteral("Close")));
    ASSERT_TRUE(waitGone(QStringLiteral("Copied")));
    // Signed in, a report goes through the sheet and lands under My reports.
    ASSERT_TRUE(click(QStringLiteral("More")));
    ASSERT_TRUE(waitFor(QStringLiteral("Report post")));
    ASSERT_TRUE(click(QStringLiteral("Report post")));
    ASSERT_TRUE(waitFor(QStringLiteral("Spam or misleading")));
    shot(QStringLiteral("app-report-sheet"));
    ASSERT_TRUE(click(QStringLiteral("Spam or misleading")));
    ASSERT_TRUE(click(QStringLiteral("Send report")));
    ASSERT_TRUE(waitFor(QStringLiteral("Report sent. We'll review it within 7 business days.")));
    ASSERT_TRUE(click(QStringLiteral("View")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/community/my-reports")));
    ASSERT_TRUE(waitFor(QStringLiteral("Spam or misleading"), 20));
    shot(QStringLiteral("app-my-reports"));
    // The author's profile: the header and the grid of their posts.
    ASSERT_TRUE(send(QStringLiteral("push /help")).startsWith("ok"));
    ASSERT_TRUE(waitFor(QStringLiteral("Walk play 30")));
    ASSERT_TRUE(click(QStringLiteral("@coach_ann")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/community/profile/coach_ann")));
    ASSERT_TRUE(waitFor(QStringLiteral("First post Dec 2026")));
    // The count is of the posts this reader may see: the hidden one is not among them.
    EXPECT_TRUE(waitFor(QStringLiteral("29")));
    ASSERT_TRUE(waitFor(QStringLiteral("Walk play 30")));
    EXPECT_TRUE(waitFor(QStringLiteral("Walk play 24")));
    EXPECT_FALSE(waitFor(QStringLiteral("Walk play 25"), 1));
    EXPECT_FALSE(waitFor(QStringLiteral("Hidden by moderation"), 1));
    shot(QStringLiteral("app-profile"));
    ASSERT_TRUE(click(QStringLiteral("Walk play 30")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/community/post/") + postId(30)));
}

} // namespace
} // namespace velmora::testing
