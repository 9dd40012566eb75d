/*
 * Drives an app window through account, team, sharing and plan screens by sending it text lines
 * and reading back answers that begin with "ok". Small helpers send one line or a list and stop at
 * the first failure; the longer walks chain them through a result called `done`, so a later stage
 * runs only while the earlier ones held and the caller gets the first failure. The state lies in
 * the app itself: each walk expects the screen that the one before it left, so their order
 * matters. The outbox, copied links and lists of devices come from the caller.
 */
#include "team_walk_steps.h"

#include <nlohmann/json.hpp>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace velmora::testing {

namespace {

// Typed twice at sign-up and once at sign-in. The view walk's test passes the same text to
// `readAs` as a literal of its own, so a change here has to be made there too.
const QString password = QStringLiteral("lantern harbor quietly 42");

::testing::AssertionResult signUpSteps(WalkedApp& app, const QString& name, const QString& email)
{
    // A "type" line names no field: the text goes wherever the click before it put the focus, so
    // each click must stay directly ahead of its text. The name has to be answered with
    // "Available!" before the walk moves on to the email.
    return steps(app,
        { QStringLiteral("wait Sign Up 20"), QStringLiteral("click Sign Up"),
            QStringLiteral("wait Display Name (optional) 10"),
            QStringLiteral("click Display Name (optional)"), QStringLiteral("type ") + name,
            backendWait(QStringLiteral("Available!")), QStringLiteral("click Email"),
            QStringLiteral("type ") + email, QStringLiteral("click Password"),
            QStringLiteral("type ") + password, QStringLiteral("click Confirm Password"),
            QStringLiteral("type ") + password, QStringLiteral("click Terms of Service"),
            QStringLiteral("wait OK 10"), QStringLiteral("click OK"),
            QStringLiteral("click I agree to the"), QStringLiteral("click Create Account") });
}

// The newest mail of the stand-in to `email`, its link opened as a browser would.
bool confirmEmail(const Outbox& outbox, const QString& email)
{
    // False means that there is no mail to open, which `signUp` takes as a valid case and not as a
    // failure: it then goes to the sign-in tab itself.
    const Json mails = outbox(email);
    if (!mails.is_array() || mails.empty())
        return false;
    QNetworkAccessManager http;
    patientManager(http);
    // The last entry of the array is taken as the newest mail, so an outbox must answer with the
    // oldest first.
    QNetworkRequest open(QUrl(QString::fromStdString(mails.back().value("link", ""))));
    // With the manual policy a redirect ends the reply and its target is not fetched; Qt 6 would
    // otherwise follow it by default. Only the link itself is requested.
    open.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The reply's outcome is not looked at, so true says that a link was requested, not that it
    // was accepted. The wait for "Welcome Back" in `signUp` is what shows that the address got
    // confirmed.
    awaitReply(http.get(open));
    return true;
}

} // namespace

::testing::AssertionResult step(WalkedApp& app, const QString& line, int timeoutMs)
{
    // Only the start of the answer counts, since some answers carry text after "ok", as the
    // clipboard's does.
    const QString answer = app.send(line, timeoutMs);
    if (answer.startsWith(QStringLiteral("ok")))
        return ::testing::AssertionSuccess();
    // The line and its answer tell which step of a long walk stopped. Of the app's errors only the
    // last 2000 characters are kept, or all of them when there are fewer.
    return ::testing::AssertionFailure()
        << line.toStdString() << " -> " << answer.toStdString() << "\n"
        << app.errors().right(2000).toStdString();
}

::testing::AssertionResult steps(WalkedApp& app, const QStringList& lines)
{
    // Lines after a failed one are not sent, because they would act on a screen that was never
    // reached. An empty list succeeds.
    for (const QString& line : lines) {
        ::testing::AssertionResult done = step(app, line);
        if (!done)
            return done;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult waitHubTile(
    WalkedApp& app, const QString& singular, const QString& plural, int seconds, QString* label)
{
    // One round tries both labels for 0.25 s each, so two rounds make a second: 10 seconds give 20
    // rounds, or 40 waits of 0.25 s. Alternating lets the tile be found even if its label changes
    // while the board loads.
    for (int round = 0; round < seconds * 2; ++round) {
        for (const QString& text : { plural, singular }) {
            // Sent directly and not through `step`, since a miss is expected here and needs no
            // failure message.
            if (app.send(QStringLiteral("wait %1 0.25").arg(text))
                    .startsWith(QStringLiteral("ok"))) {
                *label = text;
                // `label` is written only on this path; after a failure it still holds what the
                // caller put there.
                return ::testing::AssertionSuccess();
            }
        }
    }
    return ::testing::AssertionFailure()
        << "no tile " << plural.toStdString() << " or " << singular.toStdString() << "\n"
        << app.errors().right(2000).toStdString();
}

::testing::AssertionResult clickHubTile(
    WalkedApp& app, const QString& singular, const QString& plural, int seconds)
{
    QString label;
    ::testing::AssertionResult done = waitHubTile(app, singular, plural, seconds, &label);
    // The click uses the label that was found, as the tile answers to just one of the two at a
    // time.
    return done ? step(app, QStringLiteral("click ") + label) : done;
}

::testing::AssertionResult reach(WalkedApp& app, const QString& prefix, int seconds)
{
    return walkToLocation(app, prefix, seconds);
}

::testing::AssertionResult openMembersFromBoard(WalkedApp& app, int memberCount)
{
    // The text is always plural, so this needs a team of two or more: with a single member the
    // board reads "1 member", as `createTeam` expects.
    const QString count = QStringLiteral("%1 members").arg(memberCount);
    ::testing::AssertionResult done
        = steps(app, { backendWait(count), QStringLiteral("click ") + count });
    if (done)
        done = reach(app, QStringLiteral("/team/manage"));
    if (done)
        done = step(app, backendWait(QStringLiteral("Danger zone")));
    return done;
}

::testing::AssertionResult memberMenu(WalkedApp& app, const QString& handle, const QString& entry)
{
    // The handle in front of "More options" picks the button of that one member among the others
    // on the page.
    return steps(app,
        { QStringLiteral("click ") + handle + QStringLiteral(" More options"),
            QStringLiteral("wait ") + entry + QStringLiteral(" 10") });
}

::testing::AssertionResult signUp(
    WalkedApp& app, const Outbox& outbox, const QString& name, const QString& email)
{
    ::testing::AssertionResult done = signUpSteps(app, name, email);
    if (done)
        done = step(app, backendWait(QStringLiteral("Check Your Email")));
    // A mailed link confirms the address; the stand-in of these walks confirms at once and
    // mails nothing, and the user signs in from the sign-in tab.
    // The verification page asks the backend every 5 s whether the address is confirmed.
    if (done && confirmEmail(outbox, email))
        done = step(app, backendWait(QStringLiteral("Welcome Back")));
    else if (done)
        done = step(app,
            QStringLiteral("push /auth?tab=signin&return=")
                + QString::fromLatin1(
                    QUrl::toPercentEncoding(QStringLiteral("/strategy-browser?tab=team"))));
    // Both branches meet here on the sign-in form. The pushed address percent-encodes its return
    // path, so that the "?" and "=" inside "/strategy-browser?tab=team" stay part of the one
    // `return` value and are not read as parameters of the sign-in page.
    if (done)
        done = steps(app,
            { backendWait(QStringLiteral("Welcome Back")), QStringLiteral("click Email"),
                QStringLiteral("type ") + email, QStringLiteral("click Password"),
                QStringLiteral("type ") + password, QStringLiteral("key Return") });
    // The recovery codes stand between the sign-in and the page the user came from, so they must
    // be dismissed here. Where the app lands afterwards is not checked; callers do that with
    // `reach`.
    if (done)
        done = step(app, backendWait(QStringLiteral("Save Your Recovery Codes")));
    if (done)
        done = step(app, QStringLiteral("click I've Saved My Codes"));
    // Taken only on failure, to show the screen on which the sign-up stopped; the result itself is
    // passed on unchanged.
    if (!done)
        app.shot(QStringLiteral("team-sign-up-stopped"));
    return done;
}

::testing::AssertionResult openTeamTab(WalkedApp& app)
{
    // There is no wait before this click, so "Playbook" must already be on screen.
    // `signUpAsNewPlayer` waits for it before calling.
    if (auto done = steps(app, { QStringLiteral("click Playbook") }); !done)
        return done;
    // A prefix is enough, so the library counts as reached whatever query follows, such as
    // "?tab=team".
    if (auto done = reach(app, QStringLiteral("/strategy-browser")); !done)
        return done;
    return steps(app, { QStringLiteral("wait Team 20"), QStringLiteral("click Team") });
}

::testing::AssertionResult signUpFromTeamTab(
    WalkedApp& app, const Outbox& outbox, const QString& name, const QString& email)
{
    ::testing::AssertionResult done = steps(app,
        { QStringLiteral("click Create Team"), QStringLiteral("wait Sign In Required 20"),
            QStringLiteral("click Sign In") });
    if (done)
        done = reach(app, QStringLiteral("/auth"), 20);
    if (done)
        done = signUp(app, outbox, name, email);
    // `signUp` ends at the click that closes the recovery codes, so the way back to the library is
    // still under way and is awaited here.
    if (done)
        done = reach(app, QStringLiteral("/strategy-browser"), 40);
    // Back on the library, on its Team tab or the tab it opened on.
    if (done && app.send(QStringLiteral("wait Team Up 5")) != QStringLiteral("ok"))
        done = step(app, QStringLiteral("click Team"));
    // Whether the new account is in a team comes from the backend.
    if (done)
        done = step(app, backendWait(QStringLiteral("Create Team")));
    return done;
}

::testing::AssertionResult createTeam(WalkedApp& app, const QString& teamName, bool showsSteps)
{
    ::testing::AssertionResult done = steps(app,
        { QStringLiteral("click Create Team"), QStringLiteral("wait Give your team a name 20") });
    // The form is sent once with its name still blank. It has to stay open after the refusal,
    // because the next lines fill in and send the same form.
    if (done && showsSteps) {
        done = step(app, QStringLiteral("click Create Team"));
        // The checks under `showsSteps` use EXPECT: a missing text fails the test but lets the
        // walk go on, whereas a failed `done` ends it.
        EXPECT_TRUE(step(app, QStringLiteral("wait Please enter a team name 5")));
    }
    if (done)
        done
            = steps(app, { QStringLiteral("click Team Name"), QStringLiteral("type ") + teamName });
    if (done && showsSteps)
        app.shot(QStringLiteral("team-create"));
    if (done)
        done = step(app, QStringLiteral("click Create Team"));
    if (!done)
        return done;
    if (showsSteps) {
        EXPECT_TRUE(step(app, backendWait(QStringLiteral("Team created!"))));
    }
    app.settle(4);
    if (showsSteps)
        app.shot(QStringLiteral("team-created"));
    // The location alone does not show that the team was loaded, so the board's member count is
    // awaited as well. The singular "1 member" fits because the creator is the only one in it.
    done = reach(app, QStringLiteral("/strategy-browser"), kBackendSeconds);
    if (done)
        done = step(app, backendWait(QStringLiteral("1 member")));
    return done;
}

::testing::AssertionResult copyInviteLink(WalkedApp& coach, QString* link, bool showsSteps)
{
    ::testing::AssertionResult done = steps(
        coach, { QStringLiteral("click Invite"), QStringLiteral("wait Generate Invite 20") });
    if (done && showsSteps) {
        EXPECT_TRUE(step(coach, QStringLiteral("wait 1 use 20")));
    }
    // The invitation sheet is still coming up.
    coach.settle(1);
    if (done)
        done = steps(coach,
            { QStringLiteral("click Generate Invite"), backendWait(QStringLiteral("Copy Link")) });
    if (done && showsSteps) {
        // No use of the single one is spent yet. The text includes the days left, so it holds only
        // for an invitation made moments before.
        EXPECT_TRUE(step(coach, QStringLiteral("wait 0/1 used · 6d left 20")));
    }
    // No earlier link is given, so `other` is empty and the first valid join link is accepted.
    if (done)
        done = copyShownInviteLink(coach, link);
    if (done && showsSteps)
        coach.shot(QStringLiteral("team-invite"));
    return done;
}

::testing::AssertionResult copyShownInviteLink(
    WalkedApp& coach, QString* link, const QString& other)
{
    // Kept outside the loop so that the failure at the end can quote the last answer.
    QString copied;
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Pressed again in each round, since the clipboard keeps the old link until the page shows
        // the new one and it is copied anew.
        if (auto done = step(coach, QStringLiteral("click Copy Link")); !done)
            return done;
        copied = coach.send(QStringLiteral("clipboard"));
        // The driver answers the clipboard's text in double quotes.
        QString text = copied.mid(3).trimmed();
        // Example: from the answer ok "abc", `mid(3)` drops the "ok" and its space and leaves
        // "abc" in quotes, five characters; `mid(1, 3)` then gives the bare abc.
        if (text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
            text = text.mid(1, text.size() - 2);
        // Text of another shape fails at once, as trying again is meant only for a link that is
        // still the earlier one. The "#" is required because the link carries a part behind it,
        // which `joinTeamAsNewPlayer` expects to be kept out of the location.
        if (!text.startsWith(QStringLiteral("https://"))
            || !text.contains(QStringLiteral("/join?t=")) || !text.contains(QLatin1Char('#')))
            return ::testing::AssertionFailure() << "not a join link: " << copied.toStdString();
        if (text != other) {
            *link = text;
            return ::testing::AssertionSuccess();
        }
        // The page still shows the link before.
        coach.settle(0.5);
    }
    // Reached only when all 20 presses copied a valid link equal to `other`.
    return ::testing::AssertionFailure() << "no new link: " << copied.toStdString();
}

::testing::AssertionResult signUpAsNewPlayer(WalkedApp& player, const Outbox& outbox,
    const QString& name, const QString& email, bool showsSteps)
{
    ::testing::AssertionResult done = steps(player,
        { QStringLiteral("click Soccer"), QStringLiteral("wait Continue as Coach 10"),
            QStringLiteral("click Player"), QStringLiteral("wait Continue as Player 10"),
            QStringLiteral("click Continue as Player"), QStringLiteral("wait Decline All 10"),
            QStringLiteral("click Decline All"), QStringLiteral("wait Playbook 30") });
    if (done)
        done = openTeamTab(player);
    if (done)
        done = step(player, QStringLiteral("wait Join Team 20"));
    if (done && showsSteps) {
        // The answer is compared directly because here the wait is supposed to run out; `step`
        // would turn that into a failure. One second is enough as "Join Team" is already on the
        // tab.
        EXPECT_NE(player.send(QStringLiteral("wait Create Team 1")), QStringLiteral("ok"))
            << "a player gets no create action";
    }
    if (done)
        done = steps(player,
            { QStringLiteral("click Join Team"), QStringLiteral("wait Sign In Required 10"),
                QStringLiteral("click Sign In") });
    if (done)
        done = reach(player, QStringLiteral("/auth"));
    if (done)
        done = signUp(player, outbox, name, email);
    // The same return to the library as in `signUpFromTeamTab`: "Team Up" tells that the Team tab
    // is already open, and only without it is the tab clicked.
    if (done)
        done = reach(player, QStringLiteral("/strategy-browser"), 40);
    if (done && player.send(QStringLiteral("wait Team Up 5")) != QStringLiteral("ok"))
        done = step(player, QStringLiteral("click Team"));
    return done;
}

::testing::AssertionResult joinTeamAsNewPlayer(WalkedApp& player, const Outbox& outbox,
    const QString& name, const QString& email, const QString& link, const QString& teamName,
    int memberCount, bool showsSteps)
{
    ::testing::AssertionResult done = signUpAsNewPlayer(player, outbox, name, email, showsSteps);
    // Whether the new account is in a team comes from the backend.
    if (done)
        done = steps(player,
            { backendWait(QStringLiteral("Join Team")), QStringLiteral("click Join Team"),
                QStringLiteral("wait Invite Link 10"), QStringLiteral("click Invite Link"),
                QStringLiteral("type ") + link, QStringLiteral("click Join") });
    if (done)
        done = reach(player, QStringLiteral("/join?t="));
    // The part of the link after "#" holds the token and must not appear in the app's location, so
    // this ends the walk even though the page opened.
    if (done && player.location().contains(QLatin1Char('#')))
        return ::testing::AssertionFailure() << "the token entered the location";
    // The invitation has to name the right team before it is accepted. The "Join Team" clicked
    // next is the button of this page, not the one of the library tab that bears the same label.
    if (done)
        done = step(player, backendWait(teamName));
    if (done && showsSteps)
        player.shot(QStringLiteral("team-join"));
    if (done)
        done = step(player, QStringLiteral("click Join Team"));
    if (done && showsSteps) {
        EXPECT_TRUE(step(player, backendWait(QStringLiteral("Joined team as Player!"))));
    }
    if (done)
        done = reach(player, QStringLiteral("/strategy-browser?tab=team"), kBackendSeconds);
    // `memberCount` includes the player who just joined: the default of 2 is the coach and a first
    // player.
    if (done)
        done = step(player, backendWait(QStringLiteral("%1 members").arg(memberCount)));
    return done;
}

::testing::AssertionResult shareOpenPlayWithTeam(WalkedApp& app, const QString& teamName,
    const QString& playName, bool showsSteps, bool firstShare)
{
    ::testing::AssertionResult done = steps(
        app, { QStringLiteral("click More options"), QStringLiteral("wait Share to Team 20") });
    if (done && showsSteps)
        app.shot(QStringLiteral("team-share-walk-menu"));
    // Without a team name the backend wait looks for the play's name instead, so the dialog is
    // still given the longer time to load.
    if (done)
        done = steps(app,
            { QStringLiteral("click Share to Team"),
                backendWait(teamName.isEmpty() ? playName : teamName),
                QStringLiteral("wait ") + playName + QStringLiteral(" 5") });
    if (done && showsSteps)
        app.shot(QStringLiteral("team-share-walk-dialog"));
    // The first share shows once what the team will see (on a choice of devices), with the
    // sharing as its main button.
    if (done && firstShare)
        done = steps(
            app, { QStringLiteral("click Share to Team"), QStringLiteral("wait Tablet 20") });
    if (done && firstShare && showsSteps)
        app.shot(QStringLiteral("team-share-walk-gate"));
    // "Share to Team" is clicked three times on a first share (menu, dialog, gate) and twice
    // otherwise. `firstShare` must match the device: if it is true where the gate does not come
    // up, the wait for "Tablet" fails.
    if (done)
        done = step(app, QStringLiteral("click Share to Team"));
    // The quotes around the play's name are part of the message that the app shows.
    if (done)
        done = step(app,
            backendWait(QStringLiteral("\"") + playName + QStringLiteral("\" shared with team")));
    if (done && showsSteps)
        app.shot(QStringLiteral("team-share-walk-shared"));
    return done;
}

::testing::AssertionResult nameObjectiveAndDrill(WalkedApp& app, const QString& nameField,
    const QString& name, const QString& objective, const QString& pickerShot)
{
    // Return enters the objective, and the wait for its text makes sure that it was taken before
    // "Add" opens the next choice.
    auto done = walkLines(app,
        { QStringLiteral("click ") + nameField, QStringLiteral("type ") + name,
            QStringLiteral("click Add Objective"), QStringLiteral("wait Objectives 20"),
            QStringLiteral("type ") + objective, QStringLiteral("key Return"),
            QStringLiteral("wait ") + objective + QStringLiteral(" 20"),
            QStringLiteral("click Add"), QStringLiteral("wait Strategies 5"),
            QStringLiteral("click Strategies"), QStringLiteral("wait 2 v 1 Passing Drill 10"),
            QStringLiteral("click 2 v 1 Passing Drill") });
    // Shot while the drill is picked but not yet added, so the picker is still open.
    if (done && !pickerShot.isEmpty())
        app.shot(pickerShot);
    // One play added: its step sheet opens at once, and is closed as it stands.
    return done ? walkLines(app,
               { QStringLiteral("click Add (1)"), QStringLiteral("wait Done 10"),
                   QStringLiteral("click Done") })
                : done;
}

::testing::AssertionResult shareDrillWithTeam(WalkedApp& app)
{
    ::testing::AssertionResult done = saveRugbyDrillToPlaybook(app);
    // The empty name accepts whichever team the dialog offers. `firstShare` keeps its default of
    // true, so this suits a device that has not shared a play before; later shares call
    // `shareOpenPlayWithTeam` with false.
    return done ? shareOpenPlayWithTeam(app, QString(), QStringLiteral("2 v 1 Passing Drill"))
                : done;
}

::testing::AssertionResult publishTeamPlanWithDrill(WalkedApp& app, const QString& name)
{
    ::testing::AssertionResult done = step(app, QStringLiteral("push /team"));
    // The tile reads "Plan" or "Plans" depending on how many the team holds, so the walk works for
    // a first plan as well as for later ones.
    if (done)
        done = clickHubTile(app, QStringLiteral("Plan"), QStringLiteral("Plans"));
    if (!done)
        return done;
    // "Add (1)" carries the number of picked plays, so the click also depends on exactly one being
    // selected. The last wait finds the new plan by its name in the list, after the message that
    // it was published.
    return steps(app,
        { backendWait(QStringLiteral("New Plan")), QStringLiteral("click New Plan"),
            QStringLiteral("wait Programme 30"), QStringLiteral("click Plan Name"),
            QStringLiteral("type ") + name, QStringLiteral("click Add"),
            QStringLiteral("wait Strategies 5"), QStringLiteral("click Strategies"),
            QStringLiteral("wait 2 v 1 Passing Drill 20"),
            QStringLiteral("click 2 v 1 Passing Drill"), QStringLiteral("click Add (1)"),
            QStringLiteral("click Save & Publish"), backendWait(QStringLiteral("Plan published")),
            backendWait(name) });
}

::testing::AssertionResult studyTeamPlan(WalkedApp& app, const QString& name)
{
    ::testing::AssertionResult done = step(app, QStringLiteral("push /team"));
    if (done)
        done = clickHubTile(app, QStringLiteral("Plan"), QStringLiteral("Plans"));
    if (!done)
        return done;
    // The plan must already be published under this name, for example by
    // `publishTeamPlanWithDrill`; otherwise the first wait runs out.
    return steps(app,
        { backendWait(name), QStringLiteral("click ") + name,
            backendWait(QStringLiteral("Enter study mode")),
            QStringLiteral("click Enter study mode"), QStringLiteral("wait Start 30"),
            QStringLiteral("click Start"), QStringLiteral("wait Questions 30") });
}

::testing::AssertionResult openTeamLibrary(WalkedApp& app)
{
    QString label;
    ::testing::AssertionResult done = step(app, QStringLiteral("push /team"));
    // Only waited for, not clicked through `clickHubTile`, because the label is needed again for
    // the repeated clicks below.
    if (done)
        done = waitHubTile(
            app, QStringLiteral("Strategy"), QStringLiteral("Strategies"), kBackendSeconds, &label);
    // The board builds its sections again as its holders answer, and a rebuilt tile is shown
    // from the event loop: a click in between finds none, and is tried again.
    if (!done)
        return done;
    // Each attempt waits for the tile again before clicking. The label was read once and is kept,
    // so the team should not go from one play to two meanwhile. If all five attempts fail, `done`
    // holds the last failure and is returned.
    for (int attempt = 0; attempt < 5; ++attempt) {
        done = steps(app,
            { QStringLiteral("wait ") + label + QStringLiteral(" 30"),
                QStringLiteral("click ") + label });
        if (done)
            break;
        app.settle(0.3);
    }
    return done ? step(app, backendWait(QStringLiteral("Team Strategies"))) : done;
}

::testing::AssertionResult signUpAndCreateTeam(WalkedApp& coach, const Outbox& outbox,
    const QString& name, const QString& email, const QString& typedName, const QString& teamName)
{
    ::testing::AssertionResult done = openTeamTab(coach);
    if (done)
        done = signUpFromTeamTab(coach, outbox, name, email);
    if (done)
        done = createTeam(coach, typedName);
    // `typedName` and `teamName` are separate because the app may show a name differently from how
    // it was typed: the view walk types "quay herons" and then reads "Quay Herons".
    return done ? waitOn(coach, teamName, kBackendSeconds) : done;
}

::testing::AssertionResult joinPlayers(WalkedApp& coach, const Outbox& outbox,
    const std::function<std::unique_ptr<WalkedApp>()>& newDevice, const QStringList& names,
    const QStringList& handles, const QString& suffix, const QString& teamName, int joined,
    std::vector<std::unique_ptr<WalkedApp>>* players)
{
    // An invitation admits one player, so every round goes back to the board and makes a new link.
    // `handles` is read at the same index as `names` and must be at least as long.
    for (int n = 0; n < names.size(); ++n) {
        QString link;
        ::testing::AssertionResult done
            = steps(coach, { QStringLiteral("push /team"), backendWait(QStringLiteral("Invite")) });
        if (done)
            done = copyInviteLink(coach, &link);
        if (!done)
            return done;
        // Added before it is checked, so after a failure `players` may end with a null or stopped
        // device. The vector owns the devices, and those that joined earlier keep running.
        players->push_back(newDevice());
        if (!players->back() || !players->back()->isRunning())
            return ::testing::AssertionFailure() << "no device for " << names[n].toStdString();
        // The expected count grows with each player: with `joined` 1 and three names, the boards
        // must show 2, 3 and 4 members.
        done = joinTeamAsNewPlayer(*players->back(), outbox, names[n] + suffix,
            handles[n] + suffix + QStringLiteral("@club.org"), link, teamName, joined + n + 1);
        if (!done)
            return done;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult removeMemberShownAs(WalkedApp& app, const QString& handle)
{
    const ::testing::AssertionResult menu = memberMenu(app, handle, QStringLiteral("Remove"));
    if (!menu)
        return menu;
    // Both clicks say "Remove": the first is the menu's entry, the second the button of the
    // confirmation. The wait for the question between them keeps the second from coming before the
    // dialog is up.
    const ::testing::AssertionResult confirmed = steps(app,
        { QStringLiteral("click Remove"), QStringLiteral("wait Remove Member? 10"),
            QStringLiteral("click Remove") });
    return confirmed ? waitOn(app, QStringLiteral("Member removed"), kBackendSeconds) : confirmed;
}

::testing::AssertionResult waitOn(WalkedApp& app, const QString& text, int seconds)
{
    // The limit in seconds goes last, after the text. The two values are filled in one after the
    // other, so `text` must not itself contain a marker such as "%1".
    return step(app, QStringLiteral("wait %1 %2").arg(text).arg(seconds));
}

::testing::AssertionResult itemMenu(WalkedApp& app, const QString& name)
{
    // The tap is aimed at a point of the card, not at a label. If the button moves within the
    // card, the two fractions have to follow it.
    return step(app, QStringLiteral("tap ") + name + QStringLiteral(" @ 0.9 0.93"));
}

::testing::AssertionResult newTeamSharingTheDrill(WalkedApp& coach, const Outbox& outbox,
    const QString& name, const QString& email, const QString& teamName, QString* link)
{
    if (auto done = openTeamTab(coach); !done)
        return done;
    if (auto done = signUpFromTeamTab(coach, outbox, name, email); !done)
        return done;
    if (auto done = createTeam(coach, teamName); !done)
        return done;
    // The play can be shared only once the team exists, and sharing leaves the app in the play's
    // editor. That is why the board is opened again below before the invitation is made.
    if (auto done = shareDrillWithTeam(coach); !done)
        return done;
    if (auto done
        = steps(coach, { QStringLiteral("push /team"), backendWait(QStringLiteral("Invite")) });
        !done)
        return done;
    // The link admits one player; more players need further calls of `copyInviteLink`, as
    // `joinPlayers` makes them.
    return copyInviteLink(coach, link);
}

} // namespace velmora::testing
