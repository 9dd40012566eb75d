// A coach turns the team's weekly leaderboard on and shares a drill; a player who joined opens
// it from the Team tab's strategies, plays it to its end and earns the first achievements,
// celebrated once each on the library; the gallery counts them and the leaderboard shows the
// player's own row.
#include "team_walk_steps.h"

#include <QCoreApplication>
#include <QUrl>

namespace velmora::testing {
namespace {

TEST_F(AppWalk, PlayerEarnsAnAchievementAndSeesTheLeaderboard)
{
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    WalkedApp& coach = app();
    const Outbox outbox = [](const QString& email) {
        return control("GET",
            QStringLiteral("/outbox?email=") + QString::fromLatin1(QUrl::toPercentEncoding(email)));
    };
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    QString link;
    ASSERT_TRUE(newTeamSharingTheDrill(coach, outbox, QStringLiteral("Ivo Walk") + suffix,
        QStringLiteral("ivo.walk") + suffix + QStringLiteral("@club.org"),
        QStringLiteral("amber kites"), &link));

    // The leaderboard goes on from the members screen.
    ASSERT_TRUE(send(QStringLiteral("push /team/manage")).startsWith(QStringLiteral("ok")));
    ASSERT_TRUE(waitFor(QStringLiteral("Weekly leaderboard")));
    // The members arrive after the page: its rows are built again once they do.
    coach.settle(2);
    ASSERT_TRUE(click(QStringLiteral("Weekly leaderboard")));
    coach.settle(3);
    shot(QStringLiteral("leaderboard-walk-switch"));

    std::unique_ptr<WalkedApp> second = secondApp(firstScreenText());
    ASSERT_TRUE(second && second->isRunning());
    WalkedApp& player = *second;
    ASSERT_TRUE(joinTeamAsNewPlayer(player, outbox, QStringLiteral("Uma Walk") + suffix,
        QStringLiteral("uma.walk") + suffix + QStringLiteral("@club.org"), link,
        QStringLiteral("Amber Kites")));

    // The shared drill, played to its end, then back.
    ASSERT_TRUE(openTeamLibrary(player));
    ASSERT_TRUE(waitOn(player, QStringLiteral("2 v 1 Passing Drill")));
    ASSERT_TRUE(step(player, QStringLiteral("click 2 v 1 Passing Drill")));
    ASSERT_TRUE(reach(player, QStringLiteral("/strategy-editor/"), 60));
    ASSERT_TRUE(steps(player, { QStringLiteral("wait Play 60"), QStringLiteral("click Play") }));
    player.settle(10);
    // Then frame by frame to the last one (at the end already, a step does nothing).
    for (int frame = 0; frame < 4; ++frame) {
        ASSERT_TRUE(step(player, QStringLiteral("click Play One Frame")));
        player.settle(3);
    }
    player.shot(QStringLiteral("leaderboard-walk-played"));
    ASSERT_TRUE(steps(player,
        { QStringLiteral("click Back"), backendWait(QStringLiteral("Team Strategies")),
            QStringLiteral("click Back") }));
    // The finished view's refresh records the unlocks while the player looks round.
    player.settle(5);

    // The celebrations, one after the other, on the library.
    ASSERT_TRUE(steps(player,
        { QStringLiteral("click Home"), QStringLiteral("wait Playbook 30"),
            QStringLiteral("click Playbook"), QStringLiteral("wait Achievement Unlocked! 60"),
            QStringLiteral("wait First Steps 10") }));
    player.shot(QStringLiteral("leaderboard-walk-first-steps"));
    ASSERT_TRUE(steps(player,
        { QStringLiteral("click Nice!"), backendWait(QStringLiteral("Team Player")),
            QStringLiteral("click Nice!") }));

    // The gallery counts both; the leaderboard shows the player's own row.
    ASSERT_TRUE(steps(player,
        { QStringLiteral("push /team"), QStringLiteral("wait My achievements 30"),
            QStringLiteral("click My achievements"),
            backendWait(QStringLiteral("Achievements (2/17)")) }));
    player.shot(QStringLiteral("leaderboard-walk-gallery"));
    ASSERT_TRUE(steps(player,
        { QStringLiteral("click Back"), QStringLiteral("wait Questions 30"),
            // Down to the week's standings below the questions (the schedule has a "View All"
            // of its own above them).
            QStringLiteral("wheel Questions"), QStringLiteral("wheel Questions"),
            QStringLiteral("wheel Questions"), QStringLiteral("wheel Questions"),
            QStringLiteral("wait Leaderboard: View All 30") }));
    player.settle(1);
    player.shot(QStringLiteral("leaderboard-walk-pulse"));
    ASSERT_TRUE(step(player, QStringLiteral("click Leaderboard: View All")));
    ASSERT_TRUE(reach(player, QStringLiteral("/leaderboard"), 30));
    // The player's own row, by the player's handle, tinted on the full board.
    ASSERT_TRUE(step(player, QStringLiteral("wait @uma_walk") + suffix + QStringLiteral(" 30")));
    player.settle(1);
    player.shot(QStringLiteral("leaderboard-walk-board"));
}

} // namespace
} // namespace velmora::testing
