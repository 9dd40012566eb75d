#include "app_walk.h"
#include "team_walk_steps.h"

#include "activities/core/new_plays.h"
#include "data/services/sharing/strategy_encoder_service.h"
#include "presentation/painters/sample_plays.h"

#include <QCoreApplication>

namespace velmora::testing {
namespace {

// The homes a new user lands on, walked through the real window.
class HomeWalk : public AppWalk {
protected:
    // A new player's first screens: the sport, the role, the consent question (declined);
    // ends on the player home with its greeting.
    ::testing::AssertionResult landAsNewPlayer()
    {
        for (const char* step : { "Soccer", "Player", "Continue as Player", "Decline All" }) {
            if (auto seen = waitFor(QString::fromUtf8(step), 40); !seen)
                return seen;
            if (auto clicked = click(QString::fromUtf8(step)); !clicked)
                return clicked;
        }
        if (auto there = waitForLocation(QStringLiteral("/player")); !there)
            return there;
        return waitFor(QStringLiteral("Welcome 👋"));
    }
};

// A new coach lands on the real home: the greeting, the guided first play, the built-in
// examples of the sport and the bar; a built-in example opens in the sandbox editor, and the
// guided start opens the first lesson.
TEST_F(HomeWalk, CoachLandsOnTheHomeAndStartsALesson)
{
    ASSERT_TRUE(waitFor(QStringLiteral("Soccer"), 40));
    ASSERT_TRUE(click(QStringLiteral("Soccer")));
    ASSERT_TRUE(waitFor(QStringLiteral("Continue as Coach")));
    ASSERT_TRUE(click(QStringLiteral("Continue as Coach")));
    ASSERT_TRUE(waitFor(QStringLiteral("Decline All")));
    ASSERT_TRUE(click(QStringLiteral("Decline All")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/coach")));

    // The home itself, not the plain route page.
    ASSERT_TRUE(waitFor(QStringLiteral("Welcome.")));
    EXPECT_TRUE(waitFor(QStringLiteral("Let's get your first play on the pitch.")));
    EXPECT_TRUE(waitFor(QStringLiteral("Draw your first play")));
    EXPECT_TRUE(waitFor(QStringLiteral("Or start from an example")));
    EXPECT_TRUE(waitFor(QStringLiteral("Playbook")));
    EXPECT_TRUE(waitGone(QStringLiteral("coach-welcome"), 2));
    ASSERT_TRUE(waitFor(QStringLiteral("Wing Overlap")));
    shot(QStringLiteral("home-coach-first-run"));

    // A built-in example opens in the sandbox editor.
    ASSERT_TRUE(click(QStringLiteral("Wing Overlap")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-editor?sandbox=true&defaultId=")));
    EXPECT_TRUE(location().contains(QStringLiteral("activityId=soccer"))) << qPrintable(location());
    shot(QStringLiteral("home-example-opened"));

    // Back home, the guided first play starts the first lesson.
    ASSERT_TRUE(send(QStringLiteral("push /coach")).startsWith("ok"));
    ASSERT_TRUE(waitFor(QStringLiteral("Start")));
    ASSERT_TRUE(click(QStringLiteral("Start")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-editor?sandbox=true&defaultId=")));
    EXPECT_TRUE(location().endsWith(QStringLiteral("&tutorialId=create_first")))
        << qPrintable(location());
    EXPECT_TRUE(waitFor(QStringLiteral("Select the player tool"), 30));
    shot(QStringLiteral("home-lesson-started"));

    // Back home, the discover screen's tile runs the welcome tour: the hero, the bar, the
    // discover destination, and the last stop's pill finishes it.
    ASSERT_TRUE(send(QStringLiteral("push /coach")).startsWith("ok"));
    ASSERT_TRUE(waitFor(QStringLiteral("Welcome.")));
    ASSERT_TRUE(click(QStringLiteral("Discover")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/help")));
    ASSERT_TRUE(click(QStringLiteral("Tutorial")));
    ASSERT_TRUE(waitFor(QStringLiteral("Home screen tour")));
    ASSERT_TRUE(click(QStringLiteral("Home screen tour")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/coach?tour=welcome")));
    ASSERT_TRUE(waitFor(QStringLiteral("What matters now")));
    EXPECT_TRUE(waitFor(QStringLiteral("Dismiss")));
    ASSERT_TRUE(click(QStringLiteral("Next")));
    ASSERT_TRUE(waitFor(QStringLiteral("Your Navigation")));
    ASSERT_TRUE(click(QStringLiteral("Next")));
    ASSERT_TRUE(waitFor(QStringLiteral("Community, Library & Lessons")));
    ASSERT_TRUE(waitFor(QStringLiteral("Finish")));
    EXPECT_TRUE(waitGone(QStringLiteral("Dismiss"), 2));
    shot(QStringLiteral("home-tour-last-stop"));
    ASSERT_TRUE(click(QStringLiteral("Finish")));
    EXPECT_TRUE(waitGone(QStringLiteral("Community, Library & Lessons"), 5));
    EXPECT_TRUE(waitGone(QStringLiteral("Finish"), 5));

    // The bar's new play is the coach's first: back home it leads the recent plays.
    ASSERT_TRUE(click(QStringLiteral("Create")));
    app().settle(0.6);
    ASSERT_TRUE(click(QStringLiteral("New Strategy")));
    ASSERT_TRUE(waitFor(QStringLiteral("Cancel")));
    ASSERT_TRUE(key(QStringLiteral("Ctrl+A")));
    ASSERT_TRUE(type(QStringLiteral("Home Corner")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-editor?id=")));
    ASSERT_TRUE(send(QStringLiteral("push /coach")).startsWith("ok"));
    ASSERT_TRUE(waitFor(QStringLiteral("Recent Strategies")));
    EXPECT_TRUE(waitFor(QStringLiteral("Home Corner")));
    EXPECT_TRUE(waitGone(QStringLiteral("Draw your first play"), 5));
    shot(QStringLiteral("home-coach-after-first-play"));
}

// A new player lands on the player home with the greeting and the setup track.
TEST_F(HomeWalk, PlayerLandsOnTheHomeAndStartsTheTutorial)
{
    ASSERT_TRUE(landAsNewPlayer());
    EXPECT_TRUE(waitFor(QStringLiteral("Learn how it works")));
    EXPECT_TRUE(waitFor(QStringLiteral("Start the tutorial")));
    EXPECT_TRUE(waitFor(QStringLiteral("Play with your team")));
    EXPECT_TRUE(waitGone(QStringLiteral("player-welcome"), 2));
    shot(QStringLiteral("home-player-first-run"));

    ASSERT_TRUE(click(QStringLiteral("Start the tutorial")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-editor?sandbox=true&defaultId=")));
    EXPECT_TRUE(location().endsWith(QStringLiteral("&tutorialId=explore_strategy")))
        << qPrintable(location());
    EXPECT_TRUE(waitFor(QStringLiteral("Pan the field"), 30));
}

// "I know this already" swaps the setup track for the rail and the collect card at once; Undo
// within its 5 seconds brings the track back.
TEST_F(HomeWalk, PlayerLandsOnTheHomeAndSkipsTheTutorial)
{
    ASSERT_TRUE(landAsNewPlayer());
    ASSERT_TRUE(waitFor(QStringLiteral("I know this already")));
    ASSERT_TRUE(click(QStringLiteral("I know this already")));
    EXPECT_TRUE(
        waitFor(QStringLiteral("Tutorials hidden. They stay available under Discover."), 2));
    EXPECT_TRUE(waitFor(QStringLiteral("Add your coach's plays"), 2));
    EXPECT_TRUE(waitFor(QStringLiteral("Scan a code"), 2));
    EXPECT_TRUE(waitGone(QStringLiteral("Start the tutorial"), 2));
    shot(QStringLiteral("home-player-skipped"));

    ASSERT_TRUE(click(QStringLiteral("Undo")));
    EXPECT_TRUE(waitFor(QStringLiteral("Start the tutorial"), 3));
    EXPECT_TRUE(waitFor(QStringLiteral("I know this already"), 3));
    // The track's second step is named like the collect card: its button tells them apart.
    EXPECT_TRUE(waitGone(QStringLiteral("Scan a code"), 3));
    shot(QStringLiteral("home-player-skip-undone"));
}

// A player who skipped the lessons scans a coach's code: "Scan a code" opens the import, the
// pasted link's play is imported and lands on the home at once.
TEST_F(HomeWalk, APlayerScansACodeAndThePlayAppears)
{
    const Strategy play
        = test::samplePlay(QStringLiteral("soccer"), rugbyFieldConstant(), test::linkSizedCounts())
              .copyWith({ .name = QStringLiteral("Scanned corner") });
    const QString link = StrategyEncoderService::deepLinkOf(play, false);

    ASSERT_TRUE(landAsNewPlayer());
    ASSERT_TRUE(click(QStringLiteral("I know this already")));
    ASSERT_TRUE(waitFor(QStringLiteral("Scan a code"), 5));
    ASSERT_TRUE(click(QStringLiteral("Scan a code")));
    ASSERT_TRUE(waitFor(QStringLiteral("Paste Deep Link"), 10));
    ASSERT_TRUE(click(QStringLiteral("velmora://... or https://...")));
    ASSERT_TRUE(type(link));
    shot(QStringLiteral("home-player-scan-pasted"));
    ASSERT_TRUE(click(QStringLiteral("Import")));
    ASSERT_TRUE(waitFor(QStringLiteral("No - Read only"), 20));
    ASSERT_TRUE(waitFor(QStringLiteral("Scanned corner"), 5));
    ASSERT_TRUE(click(QStringLiteral("Import")));
    ASSERT_TRUE(waitGone(QStringLiteral("No - Read only"), 20));
    // Still the home, now resuming the imported play.
    EXPECT_EQ(location(), QStringLiteral("/player"));
    ASSERT_TRUE(waitFor(QStringLiteral("Scanned corner"), 20));
    EXPECT_TRUE(waitFor(QStringLiteral("Resume"), 5));
    shot(QStringLiteral("home-player-scanned-play"));
}

// A new player joins a coach's team that shares a play: back on the home, the player is told of
// the team's playbook instead of being asked to scan a code, and it opens on the coach's play.
TEST_F(HomeWalk, APlayerWhoJoinsSeesTheTeamsPlayOnTheHome)
{
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    WalkedApp& coach = app();
    ASSERT_TRUE(startAsNewCoach());
    QString link;
    ASSERT_TRUE(newTeamSharingTheDrill(coach, outbox, QStringLiteral("Hana Home") + suffix,
        QStringLiteral("hana.home") + suffix + QStringLiteral("@club.org"),
        QStringLiteral("Harbour Gulls"), &link));

    std::unique_ptr<WalkedApp> second = secondApp(firstScreenText());
    ASSERT_TRUE(second && second->isRunning());
    WalkedApp& player = *second;
    ASSERT_TRUE(joinTeamAsNewPlayer(player, outbox, QStringLiteral("Pim Home") + suffix,
        QStringLiteral("pim.home") + suffix + QStringLiteral("@club.org"), link,
        QStringLiteral("Harbour Gulls")));

    // Home again, by the bottom navigation.
    ASSERT_TRUE(step(player, QStringLiteral("click Home")));
    ASSERT_TRUE(reach(player, QStringLiteral("/player")));
    ASSERT_TRUE(waitOn(player, QStringLiteral("Team Strategies")));
    EXPECT_TRUE(waitOn(player, QStringLiteral("1 shared strategy"), 10));
    EXPECT_NE(player.send(QStringLiteral("wait Ask my coach 1")), QStringLiteral("ok"))
        << "a member is not invited to a team";
    EXPECT_NE(player.send(QStringLiteral("wait Scan the QR code or open the link they sent you. "
                                         "It works offline. 1")),
        QStringLiteral("ok"));
    player.shot(QStringLiteral("home-player-joined"));
    ASSERT_TRUE(step(player, QStringLiteral("click Open team playbook")));
    ASSERT_TRUE(reach(player, QStringLiteral("/team/strategies")));
    EXPECT_TRUE(waitOn(player, QStringLiteral("2 v 1 Passing Drill")));
}

} // namespace
} // namespace velmora::testing
