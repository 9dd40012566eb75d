// A new coach makes a team from the library's Team tab (signing up on the way), invites with a
// link, and a player on a second device signs up the same way and joins with that link; both
// see the team with its two members.
#include "app_walk.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include <functional>

namespace velmora::testing {
namespace {

// One driver line on `app`, "ok" expected.
::testing::AssertionResult step(WalkedApp& app, const QString& line, int timeoutMs = 40000)
{
    const QString answer = app.send(line, timeoutMs);
    if (answer.startsWith(QStringLiteral("ok")))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << line.toStdString() << " -> " << answer.toStdString() << "\n"
        << app.errors().right(2000).toStdString();
}

::testing::AssertionResult steps(WalkedApp& app, const QStringList& lines)
{
    for (const QString& line : lines) {
        ::testing::AssertionResult done = step(app, line);
        if (!done)
            return done;
    }
    return ::testing::AssertionSuccess();
}

// Waits until the location starts with `prefix`.
::testing::AssertionResult reach(WalkedApp& app, const QString& prefix, int seconds = 30)
{
    QElapsedTimer timer;
    timer.start();
    QString at;
    while (timer.elapsed() < seconds * 1000) {
        at = app.location();
        if (at.startsWith(prefix))
            return ::testing::AssertionSuccess();
        app.settle(0.2);
    }
    return ::testing::AssertionFailure()
        << "at " << at.toStdString() << ", not " << prefix.toStdString();
}

// From the sign-in screen: a new account with the terms accepted, its recovery codes kept,
// back where the user came from.
::testing::AssertionResult signUpSteps(WalkedApp& app, const QString& name, const QString& email)
{
    return steps(app,
        { QStringLiteral("wait Sign Up 20"), QStringLiteral("click Sign Up"),
            QStringLiteral("wait Display Name (optional) 10"),
            QStringLiteral("click Display Name (optional)"), QStringLiteral("type ") + name,
            QStringLiteral("wait Available! 20"), QStringLiteral("click Email"),
            QStringLiteral("type ") + email, QStringLiteral("click Password"),
            QStringLiteral("type lantern harbor quietly 42"),
            QStringLiteral("click Confirm Password"),
            QStringLiteral("type lantern harbor quietly 42"),
            QStringLiteral("click Terms of Service"), QStringLiteral("wait OK 10"),
            QStringLiteral("click OK"), QStringLiteral("click I agree to the"),
            QStringLiteral("click Create Account") });
}

// The stand-in's mails to an address.
using Outbox = std::function<Json(const QString& email)>;

// The newest mail of the stand-in to `email`, its link opened as a browser would.
bool confirmEmail(const Outbox& outbox, const QString& email)
{
    const Json mails = outbox(email);
    if (!mails.is_array() || mails.empty())
        return false;
    QNetworkAccessManager http;
    QNetworkRequest open(QUrl(QString::fromStdString(mails.back().value("link", ""))));
    open.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = http.get(open);
    QElapsedTimer timer;
    timer.start();
    while (!reply->isFinished() && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    reply->deleteLater();
    return true;
}

::testing::AssertionResult signUp(
    WalkedApp& app, const Outbox& outbox, const QString& name, const QString& email)
{
    ::testing::AssertionResult done = signUpSteps(app, name, email);
    if (done)
        done = step(app, QStringLiteral("wait Check Your Email 30"), 40000);
    // A mailed link confirms the address; the stand-in of these walks confirms at once and
    // mails nothing, and the user signs in from the sign-in tab.
    if (done && confirmEmail(outbox, email))
        done = step(app, QStringLiteral("wait Welcome Back 30"), 40000);
    else if (done)
        done = step(app,
            QStringLiteral("push /auth?tab=signin&return=")
                + QString::fromLatin1(
                    QUrl::toPercentEncoding(QStringLiteral("/strategy-browser?tab=team"))));
    if (done)
        done = steps(app,
            { QStringLiteral("wait Welcome Back 30"), QStringLiteral("click Email"),
                QStringLiteral("type ") + email, QStringLiteral("click Password"),
                QStringLiteral("type lantern harbor quietly 42"), QStringLiteral("key Return") });
    if (done)
        done = step(app, QStringLiteral("wait Save Your Recovery Codes 90"), 100000);
    if (done)
        done = step(app, QStringLiteral("click I've Saved My Codes"));
    if (!done)
        app.shot(QStringLiteral("team-sign-up-stopped"));
    return done;
}

// The library's Team tab, opened from the bottom navigation.
::testing::AssertionResult openTeamTab(WalkedApp& app)
{
    if (auto done = steps(app, { QStringLiteral("click Playbook") }); !done)
        return done;
    if (auto done = reach(app, QStringLiteral("/strategy-browser")); !done)
        return done;
    return steps(app, { QStringLiteral("wait Team 20"), QStringLiteral("click Team") });
}

TEST_F(AppWalk, CoachCreatesATeamAndAPlayerJoins)
{
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    WalkedApp& coach = app();
    const Outbox outbox = [](const QString& email) {
        return control("GET",
            QStringLiteral("/outbox?email=") + QString::fromLatin1(QUrl::toPercentEncoding(email)));
    };
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(openTeamTab(coach));
    ASSERT_TRUE(waitFor(QStringLiteral("Team Up")));
    EXPECT_TRUE(waitFor(QStringLiteral("Join Team")));
    shot(QStringLiteral("team-landing-coach"));

    // A guest is asked for an account first, and comes back to the Team tab.
    ASSERT_TRUE(click(QStringLiteral("Create Team")));
    ASSERT_TRUE(waitFor(QStringLiteral("Sign In Required")));
    ASSERT_TRUE(click(QStringLiteral("Sign In")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/auth")));
    ASSERT_TRUE(signUp(coach, outbox, QStringLiteral("Cora Walk") + suffix,
        QStringLiteral("cora.walk") + suffix + QStringLiteral("@club.org")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-browser"), 40));
    if (!waitFor(QStringLiteral("Team Up"), 5)) {
        ASSERT_TRUE(click(QStringLiteral("Team")));
    }
    ASSERT_TRUE(waitFor(QStringLiteral("Create Team")));

    // The name is asked for, refused while blank, then the team exists with its one member.
    ASSERT_TRUE(click(QStringLiteral("Create Team")));
    ASSERT_TRUE(waitFor(QStringLiteral("Give your team a name")));
    ASSERT_TRUE(click(QStringLiteral("Create Team")));
    EXPECT_TRUE(waitFor(QStringLiteral("Please enter a team name"), 5));
    ASSERT_TRUE(click(QStringLiteral("Team Name")));
    ASSERT_TRUE(type(QStringLiteral("riverside hawks")));
    shot(QStringLiteral("team-create"));
    ASSERT_TRUE(click(QStringLiteral("Create Team")));
    coach.settle(4);
    shot(QStringLiteral("team-created"));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-browser"), 60));
    ASSERT_TRUE(waitFor(QStringLiteral("Riverside Hawks"), 60));
    const bool oneMember = waitFor(QStringLiteral("1 member"), 30);
    shot(QStringLiteral("team-board"));
    ASSERT_TRUE(oneMember);

    // An invitation link for a player, copied.
    ASSERT_TRUE(click(QStringLiteral("Invite")));
    ASSERT_TRUE(waitFor(QStringLiteral("Generate Invite")));
    EXPECT_TRUE(waitFor(QStringLiteral("1 use")));
    ASSERT_TRUE(click(QStringLiteral("Generate Invite")));
    ASSERT_TRUE(waitFor(QStringLiteral("Copy Link"), 40));
    EXPECT_TRUE(waitFor(QStringLiteral("0/1 used · 6d left")));
    ASSERT_TRUE(click(QStringLiteral("Copy Link")));
    const QString copied = send(QStringLiteral("clipboard"));
    // The driver answers the clipboard's text in double quotes.
    QString link = copied.mid(3).trimmed();
    if (link.startsWith(QLatin1Char('"')) && link.endsWith(QLatin1Char('"')))
        link = link.mid(1, link.size() - 2);
    ASSERT_TRUE(link.startsWith(QStringLiteral("https://"))) << copied.toStdString();
    ASSERT_TRUE(link.contains(QStringLiteral("/join?t="))) << link.toStdString();
    ASSERT_TRUE(link.contains(QLatin1Char('#'))) << link.toStdString();
    shot(QStringLiteral("team-invite"));

    // A player on another device joins with it.
    std::unique_ptr<WalkedApp> second = secondApp(firstScreenText());
    ASSERT_TRUE(second && second->isRunning());
    WalkedApp& player = *second;
    ASSERT_TRUE(steps(player,
        { QStringLiteral("click Soccer"), QStringLiteral("wait Continue as Coach 10"),
            QStringLiteral("click Player"), QStringLiteral("wait Continue as Player 10"),
            QStringLiteral("click Continue as Player"), QStringLiteral("wait Decline all 10"),
            QStringLiteral("click Decline all"), QStringLiteral("wait Playbook 30") }));
    ASSERT_TRUE(openTeamTab(player));
    ASSERT_TRUE(step(player, QStringLiteral("wait Join Team 20")));
    EXPECT_NE(player.send(QStringLiteral("wait Create Team 1")), QStringLiteral("ok"))
        << "a player gets no create action";
    ASSERT_TRUE(step(player, QStringLiteral("click Join Team")));
    ASSERT_TRUE(step(player, QStringLiteral("wait Sign In Required 10")));
    ASSERT_TRUE(step(player, QStringLiteral("click Sign In")));
    ASSERT_TRUE(reach(player, QStringLiteral("/auth")));
    ASSERT_TRUE(signUp(player, outbox, QStringLiteral("Pia Walk") + suffix,
        QStringLiteral("pia.walk") + suffix + QStringLiteral("@club.org")));
    ASSERT_TRUE(reach(player, QStringLiteral("/strategy-browser"), 40));
    if (player.send(QStringLiteral("wait Team Up 5")) != QStringLiteral("ok")) {
        ASSERT_TRUE(step(player, QStringLiteral("click Team")));
    }
    ASSERT_TRUE(steps(player,
        { QStringLiteral("wait Join Team 20"), QStringLiteral("click Join Team"),
            QStringLiteral("wait Invite Link 10"), QStringLiteral("click Invite Link"),
            QStringLiteral("type ") + link, QStringLiteral("click Join") }));
    ASSERT_TRUE(reach(player, QStringLiteral("/join?t=")));
    EXPECT_FALSE(player.location().contains(QLatin1Char('#'))) << "the token stays out";
    ASSERT_TRUE(step(player, QStringLiteral("wait Riverside Hawks 30")));
    player.shot(QStringLiteral("team-join"));
    ASSERT_TRUE(step(player, QStringLiteral("click Join Team")));
    ASSERT_TRUE(reach(player, QStringLiteral("/strategy-browser?tab=team"), 60));
    ASSERT_TRUE(step(player, QStringLiteral("wait 2 members 60")));
    player.shot(QStringLiteral("team-board-player"));

    // The coach's board follows: two members.
    ASSERT_TRUE(send(QStringLiteral("push /team")).startsWith(QStringLiteral("ok")));
    EXPECT_TRUE(waitFor(QStringLiteral("2 members"), 60));
    shot(QStringLiteral("team-hub-route"));
}

// A coach with a new team writes a plan for the squad from the hub's plans: refused without a
// name, told there are no shared plays yet, saved as a draft, listed, opened again (now with its
// reminders) and published.
TEST_F(AppWalk, CoachDraftsAndPublishesATeamPlan)
{
    const QString suffix = QString::number(QCoreApplication::applicationPid());
    WalkedApp& coach = app();
    const Outbox outbox = [](const QString& email) {
        return control("GET",
            QStringLiteral("/outbox?email=") + QString::fromLatin1(QUrl::toPercentEncoding(email)));
    };
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(openTeamTab(coach));
    ASSERT_TRUE(waitFor(QStringLiteral("Create Team")));
    ASSERT_TRUE(click(QStringLiteral("Create Team")));
    ASSERT_TRUE(waitFor(QStringLiteral("Sign In Required")));
    ASSERT_TRUE(click(QStringLiteral("Sign In")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/auth")));
    ASSERT_TRUE(signUp(coach, outbox, QStringLiteral("Tess Plans") + suffix,
        QStringLiteral("tess.plans") + suffix + QStringLiteral("@club.org")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-browser"), 40));
    if (!waitFor(QStringLiteral("Team Up"), 5)) {
        ASSERT_TRUE(click(QStringLiteral("Team")));
    }
    ASSERT_TRUE(waitFor(QStringLiteral("Create Team")));
    ASSERT_TRUE(click(QStringLiteral("Create Team")));
    ASSERT_TRUE(waitFor(QStringLiteral("Give your team a name")));
    ASSERT_TRUE(click(QStringLiteral("Team Name")));
    ASSERT_TRUE(type(QStringLiteral("harbour owls")));
    ASSERT_TRUE(click(QStringLiteral("Create Team")));
    coach.settle(4);
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-browser"), 60));
    ASSERT_TRUE(waitFor(QStringLiteral("1 member"), 60));

    // The hub's plans, empty; a new plan from there.
    ASSERT_TRUE(send(QStringLiteral("push /team")).startsWith(QStringLiteral("ok")));
    ASSERT_TRUE(waitFor(QStringLiteral("Plans"), 60));
    ASSERT_TRUE(click(QStringLiteral("Plans")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/training-plans")));
    ASSERT_TRUE(waitFor(QStringLiteral("No Training Plans Yet"), 30));
    ASSERT_TRUE(click(QStringLiteral("New Plan")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/training-plans/edit")));
    ASSERT_TRUE(waitFor(QStringLiteral("New Training Plan"), 20));
    EXPECT_TRUE(waitFor(QStringLiteral(
        "Draft — only coaches can see this plan. Publishing makes it visible to the whole team.")));
    ASSERT_TRUE(click(QStringLiteral("Save Draft")));
    EXPECT_TRUE(waitFor(QStringLiteral("Please enter a plan name"), 5));
    ASSERT_TRUE(click(QStringLiteral("Plan Name")));
    ASSERT_TRUE(type(QStringLiteral("Thursday squad")));
    ASSERT_TRUE(click(QStringLiteral("Add Objective")));
    ASSERT_TRUE(waitFor(QStringLiteral("Objectives")));
    ASSERT_TRUE(type(QStringLiteral("Quick rucks")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(waitFor(QStringLiteral("Quick rucks")));
    ASSERT_TRUE(click(QStringLiteral("Add Strategies")));
    EXPECT_TRUE(
        waitFor(QStringLiteral("No team strategies available. Share strategies first."), 10));
    shot(QStringLiteral("team-plan-editor-new"));
    ASSERT_TRUE(click(QStringLiteral("Save Draft")));
    ASSERT_TRUE(waitFor(QStringLiteral("Draft saved"), 30));
    ASSERT_TRUE(waitFor(QStringLiteral("Thursday squad"), 30));
    shot(QStringLiteral("team-plan-list-draft"));

    // The draft opens in the editor again, with its reminders, and is published.
    ASSERT_TRUE(click(QStringLiteral("Thursday squad")));
    ASSERT_TRUE(waitFor(QStringLiteral("Edit Plan"), 20));
    EXPECT_TRUE(waitFor(QStringLiteral("Reminders"), 10));
    EXPECT_TRUE(waitFor(QStringLiteral("Quick rucks"), 10));
    shot(QStringLiteral("team-plan-editor-draft"));
    ASSERT_TRUE(click(QStringLiteral("Save & Publish")));
    ASSERT_TRUE(waitFor(QStringLiteral("Plan published"), 30));
    ASSERT_TRUE(waitFor(QStringLiteral("Thursday squad"), 30));
    shot(QStringLiteral("team-plan-list-published"));

    // The published plan opens its detail: no date, its objective and the coach's actions; a
    // plan without plays offers no study.
    ASSERT_TRUE(click(QStringLiteral("Thursday squad")));
    ASSERT_TRUE(waitFor(QStringLiteral("No date set"), 20));
    EXPECT_TRUE(waitFor(QStringLiteral("Quick rucks"), 10));
    EXPECT_TRUE(waitFor(QStringLiteral("Edit plan"), 10));
    EXPECT_TRUE(waitGone(QStringLiteral("Enter study mode"), 2));
    shot(QStringLiteral("team-plan-detail-coach"));
}

} // namespace
} // namespace velmora::testing
