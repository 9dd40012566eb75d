// A player of a new team opens the shared drill from the team's library: it is decrypted into a
// team copy opened in the editor by its team ids, the player steps to its last frame and goes
// back, and the backend holds one completed view with its time; a play the coach shares
// meanwhile reaches the open library. Then the coach deletes the account: the team stays,
// ownerless, and the player takes it over from the hub's banner.
#include "team_walk_steps.h"

#include <QCoreApplication>
#include <QUrl>
#include <QUrlQuery>

namespace velmora::testing {
namespace {

TEST_F(AppWalk, APlayerViewsASharedPlayToItsEndThenTakesOverTheTeamItsOwnerLeft)
{
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    WalkedApp& coach = app();
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    QString link;
    ASSERT_TRUE(newTeamSharingTheDrill(coach, outbox, QStringLiteral("Ivo View") + suffix,
        QStringLiteral("ivo.view") + suffix + QStringLiteral("@club.org"),
        QStringLiteral("quay herons"), &link));

    std::unique_ptr<WalkedApp> second = secondApp(firstScreenText());
    ASSERT_TRUE(second && second->isRunning());
    WalkedApp& player = *second;
    const QString playerEmail = QStringLiteral("una.view") + suffix + QStringLiteral("@club.org");
    ASSERT_TRUE(joinTeamAsNewPlayer(player, outbox, QStringLiteral("Una View") + suffix,
        playerEmail, link, QStringLiteral("Quay Herons")));

    // Opened from the team's library: a team copy in the editor, named by the team's ids.
    ASSERT_TRUE(openTeamLibrary(player));
    ASSERT_TRUE(waitOn(player, QStringLiteral("2 v 1 Passing Drill"), 60));
    ASSERT_TRUE(step(player, QStringLiteral("click 2 v 1 Passing Drill")));
    ASSERT_TRUE(reach(player, QStringLiteral("/strategy-editor/teamcopy_"), 60));
    const QString opened = player.location();
    const QUrlQuery query(QUrl(opened).query());
    EXPECT_FALSE(query.queryItemValue(QStringLiteral("teamStrategyId")).isEmpty())
        << opened.toStdString();
    EXPECT_FALSE(query.queryItemValue(QStringLiteral("teamId")).isEmpty()) << opened.toStdString();
    player.settle(2);
    player.shot(QStringLiteral("team-view-walk-opened"));

    // Every frame seen, then back: the view is finished as completed.
    ASSERT_TRUE(step(player, QStringLiteral("wait Play One Frame 30")));
    for (int frame = 1; frame < 5; ++frame) {
        ASSERT_TRUE(step(player, QStringLiteral("click Play One Frame")));
        player.settle(1.5);
    }
    player.settle(2);
    ASSERT_TRUE(step(player, QStringLiteral("click Back")));
    ASSERT_TRUE(waitOn(player, QStringLiteral("2 v 1 Passing Drill")));
    Json views;
    for (int waited = 0; waited < kBackendSeconds; ++waited) {
        views = readAs(playerEmail, QStringLiteral("lantern harbor quietly 42"),
            QStringLiteral("/rest/v1/team_strategy_views?select=completion_status,"
                           "view_duration_seconds,frames_viewed,total_frames"));
        if (views.is_array() && !views.empty()
            && views[0].value("completion_status", std::string()) == "completed")
            break;
        player.settle(1);
    }
    ASSERT_TRUE(views.is_array()) << views.dump();
    ASSERT_EQ(views.size(), 1u) << views.dump();
    EXPECT_EQ(views[0].value("completion_status", std::string()), "completed") << views.dump();
    EXPECT_TRUE(views[0]["view_duration_seconds"].is_number_integer()) << views.dump();
    EXPECT_EQ(views[0].value("total_frames", 0), 5) << views.dump();

    // Meanwhile the coach shares another play: it reaches the player's library, left open and
    // not pulled, over the team's channel.
    ASSERT_TRUE(walkLines(coach,
        { QStringLiteral("push /help?tab=library&activity=rugby&from=playbook"),
            QStringLiteral("wait 3 v 2 Overlap Drill 30"),
            QStringLiteral("click 3 v 2 Overlap Drill"),
            QStringLiteral("wait Save to my Playbook 10"),
            QStringLiteral("click Save to my Playbook"), QStringLiteral("wait More options 30") }));
    ASSERT_TRUE(shareOpenPlayWithTeam(
        coach, QStringLiteral("Quay Herons"), QStringLiteral("3 v 2 Overlap Drill"), false, false));
    EXPECT_TRUE(waitOn(player, QStringLiteral("3 v 2 Overlap Drill"), 60))
        << "the new play reaches the open library\n"
        << player.errors().toStdString();
    player.shot(QStringLiteral("team-view-walk-shared-meanwhile"));

    // The coach's account goes; the team stays with what it shares, and the player takes it over.
    ASSERT_TRUE(send(QStringLiteral("push /settings")).startsWith(QStringLiteral("ok")));
    ASSERT_TRUE(click(QStringLiteral("Delete Account")));
    ASSERT_TRUE(waitFor(QStringLiteral("Type DELETE to confirm")));
    ASSERT_TRUE(click(QStringLiteral("DELETE")));
    ASSERT_TRUE(type(QStringLiteral("DELETE")));
    ASSERT_TRUE(click(QStringLiteral("Delete My Account")));
    ASSERT_TRUE(waitFor(QStringLiteral("Continue as Coach"), 60));
    ASSERT_TRUE(
        steps(player, { QStringLiteral("push /team"), QStringLiteral("wait The owner left 60") }));
    player.shot(QStringLiteral("team-view-walk-owner-left"));
    ASSERT_TRUE(steps(player,
        { QStringLiteral("click Take over the team"),
            QStringLiteral("wait Take over this team? 10"), QStringLiteral("click Take over") }));
    EXPECT_TRUE(waitOn(player, QStringLiteral("You now own this team."), 20))
        << "the take-over is told\n"
        << player.errors().toStdString();
    // The banner goes and the new owner may invite.
    EXPECT_TRUE(waitOn(player, QStringLiteral("Invite"))) << "the new owner invites";
    EXPECT_TRUE(waitOn(player, QStringLiteral("Plan a session")));
    player.shot(QStringLiteral("team-view-walk-taken-over"));
}

} // namespace
} // namespace velmora::testing
