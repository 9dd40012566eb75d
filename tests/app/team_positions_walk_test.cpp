// A coach gives a player of the drill the scrum-half's position in the editor and updates the
// team's copy of it, then assigns that position to a player on the members' page. The player,
// whose copy of the drill is now behind, opens it from the team's plan: the copy is decrypted
// again under the "Decrypting strategy..." notice, and the player's own position shows lit, in
// the editor and in study.
#include "team_walk_steps.h"

#include <QCoreApplication>
#include <QDir>

namespace velmora::testing {
namespace {

const QString drill = QStringLiteral("2 v 1 Passing Drill");
const QString scrumHalf = QStringLiteral("9 \u00b7 Scrum-half");
const QString decrypting = QStringLiteral("Decrypting strategy...");

QString shotFile(const QString& name)
{
    QDir().mkpath(WalkedApp::shotFolder());
    return QDir(WalkedApp::shotFolder()).filePath(name + QStringLiteral(".png"));
}

// From anywhere, for a member: the team's plan `plan` opened from the hub's plans, until its
// step names the drill (the member's copy of it is made by then).
::testing::AssertionResult openPlan(WalkedApp& member, const QString& plan)
{
    ::testing::AssertionResult done = step(member, QStringLiteral("push /team"));
    if (done)
        done = clickHubTile(member, QStringLiteral("Plan"), QStringLiteral("Plans"));
    if (!done)
        return done;
    return steps(member,
        { QStringLiteral("wait ") + plan + QStringLiteral(" 60"), QStringLiteral("click ") + plan,
            QStringLiteral("wait ") + drill + QStringLiteral(" 60") });
}

// From the plan's page: the drill opened by its step's "View Strategy", with a watch for the
// decrypting notice armed just before the click; the driver's answer on the notice ("ok standing"
// when it stood on screen), its shot written as `noticeShot` when named.
QString openDrillWatchingNotice(WalkedApp& player, const QString& noticeShot = {})
{
    EXPECT_TRUE(step(player, QStringLiteral("watch ") + decrypting));
    EXPECT_TRUE(step(player, QStringLiteral("click View Strategy")));
    return player.send(QStringLiteral("seen 8")
        + (noticeShot.isEmpty() ? QString() : QStringLiteral(" ") + shotFile(noticeShot)));
}

TEST_F(AppWalk, APlayerWhoseCopyIsBehindSeesItDecryptedAndTheirPositionLit)
{
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    const QString plan = QStringLiteral("Kite Session");
    WalkedApp& coach = app();
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    QString link;
    ASSERT_TRUE(newTeamSharingTheDrill(coach, outbox, QStringLiteral("Ida Pos") + suffix,
        QStringLiteral("ida.pos") + suffix + QStringLiteral("@club.org"),
        QStringLiteral("pier kites"), &link));
    ASSERT_TRUE(publishTeamPlanWithDrill(coach, plan));

    std::unique_ptr<WalkedApp> second = secondApp(firstScreenText());
    ASSERT_TRUE(second && second->isRunning());
    WalkedApp& player = *second;
    ASSERT_TRUE(joinTeamAsNewPlayer(player, outbox, QStringLiteral("Una Pos") + suffix,
        QStringLiteral("una.pos") + suffix + QStringLiteral("@club.org"), link,
        QStringLiteral("Pier Kites")));

    // The plan's page names the drill once the player's copy of it is made: opened from there,
    // that copy is fresh and nothing is decrypted.
    ASSERT_TRUE(openPlan(player, plan));
    EXPECT_EQ(openDrillWatchingNotice(player).toStdString(),
        (QStringLiteral("fail not seen ") + decrypting).toStdString())
        << "a fresh copy opens without the notice";
    ASSERT_TRUE(reach(player, QStringLiteral("/strategy-editor/teamcopy_"), 60));
    ASSERT_TRUE(step(player, QStringLiteral("wait Play One Frame 30")));
    EXPECT_NE(player.send(QStringLiteral("wait ") + scrumHalf + QStringLiteral(" 1")),
        QStringLiteral("ok"))
        << "no position assigned yet";
    ASSERT_TRUE(step(player, QStringLiteral("click Back")));
    ASSERT_TRUE(waitOn(player, drill, 30));

    // The coach gives the drill's first attacker the scrum-half's position in the own play and
    // updates the team's copy.
    ASSERT_TRUE(steps(coach,
        { QStringLiteral("push /team"), backendWait(QStringLiteral("Invite")),
            QStringLiteral("click Playbook") }));
    // The library's first-visit tour, where it has not been dismissed yet.
    if (coach.send(QStringLiteral("wait Dismiss 3")) == QStringLiteral("ok")) {
        ASSERT_TRUE(step(coach, QStringLiteral("click Dismiss")));
    }
    ASSERT_TRUE(steps(coach,
        { QStringLiteral("click Strategies"),
            QStringLiteral("wait ") + drill + QStringLiteral(" 30"),
            QStringLiteral("click ") + drill }));
    ASSERT_TRUE(reach(coach, QStringLiteral("/strategy-editor/strategy_"), 30));
    ASSERT_TRUE(step(coach, QStringLiteral("wait Play One Frame 30")));
    // The panel's handle takes no tap while the editor is still coming up: tapped again.
    bool panel = false;
    for (int attempt = 0; attempt < 5 && !panel; ++attempt)
        panel = coach.send(QStringLiteral("click Show properties")) == QStringLiteral("ok")
            && coach.send(QStringLiteral("wait Layers 3")) == QStringLiteral("ok");
    ASSERT_TRUE(panel) << "the properties panel opens";
    ASSERT_TRUE(walkLines(coach,
        { QStringLiteral("click Layers"), QStringLiteral("wait Attacker 1 (#1) 10"),
            QStringLiteral("click Attacker 1 (#1)"), QStringLiteral("click Object Properties"),
            QStringLiteral("wait No position 10"), QStringLiteral("click No position"),
            QStringLiteral("wait ") + scrumHalf + QStringLiteral(" 10") }));
    // A list that has just opened takes no release for a moment (as a double click would end).
    coach.settle(0.8);
    ASSERT_TRUE(step(coach, QStringLiteral("click ") + scrumHalf));
    coach.shot(QStringLiteral("team-positions-walk-coach-sets"));
    ASSERT_TRUE(steps(coach,
        { QStringLiteral("watch \"") + drill + QStringLiteral("\" updated for team"),
            QStringLiteral("click More options"), QStringLiteral("wait Update Team Copy 10"),
            QStringLiteral("click Update Team Copy"), QStringLiteral("seen 60") }));

    // On the members' page the coach assigns that position to the player; back in the library
    // first, as the editor closes after its last save.
    ASSERT_TRUE(step(coach, QStringLiteral("click Back")));
    ASSERT_TRUE(reach(coach, QStringLiteral("/strategy-browser"), 30));
    ASSERT_TRUE(step(coach, QStringLiteral("push /team")));
    ASSERT_TRUE(openMembersFromBoard(coach, 2));
    const QString handle = QStringLiteral("@una_pos") + suffix;
    ASSERT_TRUE(memberMenu(coach, handle, QStringLiteral("Assign positions")));
    ASSERT_TRUE(step(coach, QStringLiteral("click Assign positions")));
    ASSERT_TRUE(steps(coach,
        { QStringLiteral("wait Assigned positions are highlighted for this player in study "
                         "mode. 10"),

            QStringLiteral("click ") + scrumHalf }));
    coach.shot(QStringLiteral("team-positions-walk-assign"));
    ASSERT_TRUE(steps(coach, { QStringLiteral("click Save") }));
    EXPECT_TRUE(waitOn(coach, QStringLiteral("Positions saved"), 30));
    coach.shot(QStringLiteral("team-positions-walk-saved"));

    // The player's copy is behind the shared drill now: opened from the plan again, it is
    // decrypted anew under the notice, and the player's own position is lit.
    ASSERT_TRUE(openPlan(player, plan));
    player.shot(QStringLiteral("team-positions-walk-plan"));
    EXPECT_EQ(openDrillWatchingNotice(player, QStringLiteral("team-positions-walk-decrypting"))
                  .toStdString(),
        "ok standing")
        << "the notice stands on screen while the copy is made\n"
        << player.errors().toStdString();
    ASSERT_TRUE(reach(player, QStringLiteral("/strategy-editor/teamcopy_"), 60));
    EXPECT_TRUE(waitOn(player, scrumHalf, 30)) << "the player's position is lit";
    player.shot(QStringLiteral("team-positions-walk-lit"));

    // Studied from the plan, the player's own player is ringed and named.
    ASSERT_TRUE(steps(player,
        { QStringLiteral("click Back"), QStringLiteral("wait Enter study mode 30"),
            QStringLiteral("click Enter study mode"), QStringLiteral("wait Start 30"),
            QStringLiteral("click Start") }));
    EXPECT_TRUE(waitOn(player, QStringLiteral("You: ") + scrumHalf, 30));
    player.shot(QStringLiteral("team-positions-walk-study-lit"));
}

} // namespace
} // namespace velmora::testing
