// A rugby coach runs a new team: a player who joined opens the shared drill from the Team tab's
// strategies and asks about it from the play itself; the coach gives the player positions and
// the coach's role, files the drill in a new folder of the team's library through its move
// sheet, archives and restores it, and resolves the player's question from the team's
// statistics.
#include "team_walk_steps.h"

#include <QCoreApplication>
#include <QUrl>

namespace velmora::testing {
namespace {

TEST_F(AppWalk, CoachRunsMembersLibraryAndAnalytics)
{
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    WalkedApp& coach = app();
    const Outbox outbox = [](const QString& email) {
        return control("GET",
            QStringLiteral("/outbox?email=") + QString::fromLatin1(QUrl::toPercentEncoding(email)));
    };
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    QString link;
    ASSERT_TRUE(newTeamSharingTheDrill(coach, outbox, QStringLiteral("Gil Walk") + suffix,
        QStringLiteral("gil.walk") + suffix + QStringLiteral("@club.org"),
        QStringLiteral("copper gulls"), &link));

    std::unique_ptr<WalkedApp> second = secondApp(firstScreenText());
    ASSERT_TRUE(second && second->isRunning());
    WalkedApp& player = *second;
    ASSERT_TRUE(joinTeamAsNewPlayer(player, outbox, QStringLiteral("Rae Walk") + suffix,
        QStringLiteral("rae.walk") + suffix + QStringLiteral("@club.org"), link,
        QStringLiteral("Copper Gulls")));

    // The player opens the drill from the team's library, in the player's view, and asks about it.
    const QString asked = QStringLiteral("Where does the support runner start?");
    ASSERT_TRUE(openTeamLibrary(player));
    ASSERT_TRUE(waitOn(player, QStringLiteral("2 v 1 Passing Drill"), 60));
    player.shot(QStringLiteral("team-library-walk-player"));
    ASSERT_TRUE(step(player, QStringLiteral("click 2 v 1 Passing Drill")));
    ASSERT_TRUE(reach(player, QStringLiteral("/strategy-editor/"), 60));
    player.settle(2);
    player.shot(QStringLiteral("team-library-walk-player-play"));
    ASSERT_TRUE(steps(player,
        { QStringLiteral("wait More options 60"), QStringLiteral("click More options"),
            QStringLiteral("wait Needs Clarification 10"),
            QStringLiteral("click Needs Clarification"),
            QStringLiteral("wait Optional: describe what is unclear... 10"),
            QStringLiteral("click Optional: describe what is unclear..."),
            QStringLiteral("type ") + asked, QStringLiteral("click Send"),
            backendWait(QStringLiteral("Feedback sent to coach")) }));

    // The coach gives the player a position and the coach's role.
    ASSERT_TRUE(send(QStringLiteral("push /team")).startsWith(QStringLiteral("ok")));
    ASSERT_TRUE(waitFor(QStringLiteral("2 members"), 60));
    ASSERT_TRUE(click(QStringLiteral("2 members")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/team/manage")));
    const QString playerName = QStringLiteral("@rae_walk") + suffix;
    ASSERT_TRUE(waitFor(playerName + QStringLiteral(" More options"), 30));
    ASSERT_TRUE(click(playerName + QStringLiteral(" More options")));
    ASSERT_TRUE(waitFor(QStringLiteral("Assign positions"), 10));
    ASSERT_TRUE(click(QStringLiteral("Assign positions")));
    ASSERT_TRUE(waitFor(QStringLiteral("10 · Fly-half"), 10));
    ASSERT_TRUE(click(QStringLiteral("10 · Fly-half")));
    ASSERT_TRUE(click(QStringLiteral("9 · Scrum-half")));
    shot(QStringLiteral("team-library-walk-positions"));
    ASSERT_TRUE(click(QStringLiteral("Save")));
    ASSERT_TRUE(waitFor(QStringLiteral("Positions saved"), 30));
    EXPECT_TRUE(waitFor(QStringLiteral("9 · Scrum-half"), 30)) << "the card shows the positions";
    ASSERT_TRUE(click(playerName + QStringLiteral(" More options")));
    ASSERT_TRUE(waitFor(QStringLiteral("Promote to Coach"), 10));
    ASSERT_TRUE(click(QStringLiteral("Promote to Coach")));
    ASSERT_TRUE(waitFor(QStringLiteral("Role changed to Coach"), 30));

    // The team's library: a new folder, the drill moved into it, archived and restored.
    ASSERT_TRUE(click(QStringLiteral("Back")));
    ASSERT_TRUE(openTeamLibrary(coach));
    ASSERT_TRUE(waitFor(QStringLiteral("2 v 1 Passing Drill"), 60));
    ASSERT_TRUE(click(QStringLiteral("New folder")));
    ASSERT_TRUE(waitFor(QStringLiteral("Cancel"), 10));
    ASSERT_TRUE(type(QStringLiteral("Lineouts")));
    ASSERT_TRUE(click(QStringLiteral("Save")));
    ASSERT_TRUE(waitFor(QStringLiteral("Lineouts"), 30));
    shot(QStringLiteral("team-library-walk-folder"));
    ASSERT_TRUE(itemMenu(coach, QStringLiteral("2 v 1 Passing Drill")));
    ASSERT_TRUE(waitFor(QStringLiteral("Move to folder"), 10));
    ASSERT_TRUE(click(QStringLiteral("Move to folder")));
    ASSERT_TRUE(waitFor(QStringLiteral("Uncategorized"), 10));
    shot(QStringLiteral("team-library-walk-move-sheet"));
    ASSERT_TRUE(click(QStringLiteral("Lineouts")));
    ASSERT_TRUE(waitGone(QStringLiteral("2 v 1 Passing Drill"), 30)) << "filed in the folder";
    ASSERT_TRUE(click(QStringLiteral("Lineouts")));
    ASSERT_TRUE(waitFor(QStringLiteral("2 v 1 Passing Drill"), 30));
    shot(QStringLiteral("team-library-walk-filed"));
    ASSERT_TRUE(itemMenu(coach, QStringLiteral("2 v 1 Passing Drill")));
    ASSERT_TRUE(waitFor(QStringLiteral("Archive"), 10));
    ASSERT_TRUE(click(QStringLiteral("Archive")));
    ASSERT_TRUE(waitFor(QStringLiteral("Strategy archived"), 30));
    ASSERT_TRUE(waitGone(QStringLiteral("2 v 1 Passing Drill"), 30));
    // The title bar's menu is the first "More options" of the screen.
    ASSERT_TRUE(click(QStringLiteral("More options")));
    ASSERT_TRUE(waitFor(QStringLiteral("Show archived"), 10));
    ASSERT_TRUE(click(QStringLiteral("Show archived")));
    // Back in the folder, dimmed under its "Archived" badge.
    ASSERT_TRUE(waitFor(QStringLiteral("2 v 1 Passing Drill"), 30));
    shot(QStringLiteral("team-library-walk-archived"));
    ASSERT_TRUE(itemMenu(coach, QStringLiteral("2 v 1 Passing Drill")));
    ASSERT_TRUE(waitFor(QStringLiteral("Restore"), 10));
    ASSERT_TRUE(click(QStringLiteral("Restore")));
    ASSERT_TRUE(waitFor(QStringLiteral("Strategy restored"), 30));

    // The statistics: the drill's row, the player's question, resolved. Back leaves the folder
    // first, then the library.
    ASSERT_TRUE(click(QStringLiteral("Back")));
    ASSERT_TRUE(waitFor(QStringLiteral("Lineouts"), 10));
    ASSERT_TRUE(click(QStringLiteral("Back")));
    ASSERT_TRUE(waitFor(QStringLiteral("Team statistics"), 30));
    ASSERT_TRUE(click(QStringLiteral("Team statistics")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/team/analytics")));
    // The rows are built again when the fresh figures arrive; a press on a row that is being
    // replaced is lost (seen on two slow cores), so the row is pressed until the play's page opens.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        ASSERT_TRUE(waitFor(QStringLiteral("2 v 1 Passing Drill"), 30));
        ASSERT_TRUE(click(QStringLiteral("2 v 1 Passing Drill")));
        opened = waitForLocation(QStringLiteral("/team/analytics/strategy/"), 15);
    }
    ASSERT_TRUE(opened);
    ASSERT_TRUE(waitFor(QStringLiteral("Viewer Breakdown"), 30));
    shot(QStringLiteral("team-library-walk-play-figures"));
    ASSERT_TRUE(waitFor(asked, 30));
    shot(QStringLiteral("team-library-walk-question"));
    ASSERT_TRUE(click(QStringLiteral("Mark Resolved")));
    ASSERT_TRUE(waitFor(QStringLiteral("Clarification resolved"), 30));
    EXPECT_TRUE(waitFor(QStringLiteral("Resolved"), 30));
    shot(QStringLiteral("team-library-walk-resolved"));
}

} // namespace
} // namespace velmora::testing
