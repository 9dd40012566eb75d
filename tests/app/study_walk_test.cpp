// A coach publishes a team plan with a shared play; a player who joined studies it from the
// home, takes the check in the study feed and later the exercises the home says are due; the
// coach sees the player's readiness on the plan's detail.
#include "team_walk_steps.h"

#include <functional>
#include <iostream>
#include <optional>

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QUrl>

namespace velmora::testing {
namespace {

const QString kTeam = QStringLiteral("Harbour Kites");
const QString kPlay = QStringLiteral("2 v 1 Passing Drill");
const QString kPlan = QStringLiteral("Saturday shape");
// The second line the coach draws from the drill's second frame.
const QString kFork = QStringLiteral("Switch play");
// The call chip of the drill's own line, which goes on past the fork: the right call.
const QString kLine = QStringLiteral("Main Timeline");

// Nothing is asked: the line only runs when the text is shown within `seconds`.
bool shows(WalkedApp& app, const QString& text, int seconds = 1)
{
    return app.send(QStringLiteral("wait %1 %2").arg(text).arg(seconds), (seconds + 10) * 1000)
        == QStringLiteral("ok");
}

bool answered(WalkedApp& app, const QString& line)
{
    return app.send(line).startsWith(QStringLiteral("ok"));
}

// From the coach's home, the plan's detail. A session due within hours leads the home as its
// card, whose title is only text and whose "Open" opens the plan (so in the hours after midnight
// for a plan of today); otherwise the plan's name on the calendar opens it.
::testing::AssertionResult openPlanFromTheCoachHome(WalkedApp& coach, const QString& name)
{
    ::testing::AssertionResult done = step(coach, QStringLiteral("wait %1 30").arg(name), 45000);
    if (done)
        done = step(coach,
            shows(coach, QStringLiteral("Open"), 2) ? QStringLiteral("click Open")
                                                    : QStringLiteral("click ") + name);
    if (done)
        done = reach(coach, QStringLiteral("/training-plans/"));
    return done;
}

// In the editor of the drill: a second line of the play from its second frame, which the
// drill's own line carries on past, so that the drill asks which call it makes there.
::testing::AssertionResult forkTheDrill(WalkedApp& coach)
{
    const ::testing::AssertionResult done = steps(coach,
        { QStringLiteral("wait 2 20"), QStringLiteral("click 2"),
            QStringLiteral("click Show Branches"),
            QStringLiteral("wait Create Branch at Frame 2 20"),
            QStringLiteral("click Create Branch at Frame 2"),
            QStringLiteral("wait Enter a name for the new branch 10"),
            QStringLiteral("click Enter a name for the new branch"),
            QStringLiteral("type ") + kFork, QStringLiteral("click Create Branch"),
            QStringLiteral("wait Current Branch: ") + kFork + QStringLiteral(" 10"),
            QStringLiteral("click Hide Branches"), QStringLiteral("wait Show Branches 10") });
    // The editor lays itself out again as the sheet goes: a menu opened meanwhile closes.
    coach.settle(1);
    return done;
}

// The week strip's chip of `day` on the coach's home ("Thu, Dec 31").
QString dayChip(const QDate& day)
{
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(day, QStringLiteral("ddd, MMM d"));
}

// From anywhere, for a coach of a team with the drill shared: a plan `name` for the squad with
// the drill and an objective, published from the home. Planned on `day` from the week strip
// (the day's "New session on ..."), or without a day from the calendar's "New Plan" (today).
::testing::AssertionResult publishPlanFromTheHome(
    WalkedApp& coach, const QString& name, const std::optional<QDate>& day = std::nullopt)
{
    ::testing::AssertionResult done = step(coach, QStringLiteral("push /coach"));
    if (done)
        done = reach(coach, QStringLiteral("/coach"));
    if (done && shows(coach, QStringLiteral("Community, Library & Lessons"), 5))
        done = step(coach, QStringLiteral("click Finish"));
    const QDate monday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
    if (done && !day)
        done = steps(coach,
            { QStringLiteral("wait Calendar 30"), QStringLiteral("click Calendar"),
                QStringLiteral("wait New Plan 10"), QStringLiteral("click New Plan") });
    else if (done && *day < monday.addDays(7)) {
        const QString newSession = QStringLiteral("New session on ")
            + QLocale(QLocale::English).dayName(day->dayOfWeek(), QLocale::LongFormat);
        done = steps(coach,
            { QStringLiteral("wait ") + dayChip(*day) + QStringLiteral(" 30"),
                QStringLiteral("click ") + dayChip(*day),
                QStringLiteral("wait ") + newSession + QStringLiteral(" 10"),
                QStringLiteral("click ") + newSession });
    } else if (done) {
        // The strip shows this week only: a later day is planned through the calendar's page
        // for that day, the location its "New session" opens.
        done = step(
            coach, QStringLiteral("push /training-plans/edit?date=") + day->toString(Qt::ISODate));
    }
    if (done && (!day || *day < monday.addDays(7)))
        done = steps(coach,
            { QStringLiteral("wait For the squad 10"), QStringLiteral("click For the squad") });
    if (done)
        done = reach(coach, QStringLiteral("/training-plans/edit"));
    if (done)
        done = step(coach, QStringLiteral("wait New Training Plan 20"));
    if (done)
        done = nameObjectiveAndDrill(
            coach, QStringLiteral("Plan Name"), name, QStringLiteral("Hold the width"));
    if (done)
        done = steps(coach,
            { QStringLiteral("click Save & Publish"),
                backendWait(QStringLiteral("Plan published")) });
    return done;
}

// From a new coach's home: an account and a team from the Team tab, an invitation copied into
// `link`, the rugby drill forked (forkTheDrill, with `fork`) and shared with the team.
::testing::AssertionResult coachSharesTheDrill(
    WalkedApp& coach, const Outbox& outbox, const QString& suffix, QString* link, bool fork)
{
    ::testing::AssertionResult done = openTeamTab(coach);
    if (done)
        done = step(coach, backendWait(QStringLiteral("Create Team")));
    if (done)
        done = signUpFromTeamTab(coach, outbox, QStringLiteral("Cody Study") + suffix,
            QStringLiteral("cody.study") + suffix + QStringLiteral("@club.org"));
    if (done)
        done = createTeam(coach, kTeam);
    if (done)
        done = copyInviteLink(coach, link);
    if (done)
        done = saveRugbyDrillToPlaybook(coach);
    if (done && fork)
        done = forkTheDrill(coach);
    if (done)
        done = shareOpenPlayWithTeam(coach, kTeam, kPlay);
    return done;
}

// The coach's forked drill shared (coachSharesTheDrill) and a plan of it for today published
// (publishPlanFromTheHome).
::testing::AssertionResult coachPublishesAPlan(
    WalkedApp& coach, const Outbox& outbox, const QString& suffix, QString* link)
{
    ::testing::AssertionResult done = coachSharesTheDrill(coach, outbox, suffix, link, true);
    return done ? publishPlanFromTheHome(coach, kPlan) : done;
}

// As coachPublishesAPlan, the plan for tomorrow. Today's plan is planned from midnight, and an
// answer given more than six hours after its session retires the question, so that a question
// missed then is never due again.
::testing::AssertionResult coachPublishesAPlanForTomorrow(
    WalkedApp& coach, const Outbox& outbox, const QString& suffix, QString* link)
{
    ::testing::AssertionResult done = coachSharesTheDrill(coach, outbox, suffix, link, true);
    return done ? publishPlanFromTheHome(coach, kPlan, QDate::currentDate().addDays(1)) : done;
}

// The player joins the coach's team (see joinTeamAsNewPlayer) and opens the home tab.
::testing::AssertionResult playerJoinsAndGoesHome(
    WalkedApp& player, const Outbox& outbox, const QString& suffix, const QString& link)
{
    ::testing::AssertionResult done
        = joinTeamAsNewPlayer(player, outbox, QStringLiteral("Pia Study") + suffix,
            QStringLiteral("pia.study") + suffix + QStringLiteral("@club.org"), link, kTeam);
    if (done)
        done = step(player, QStringLiteral("click Home"));
    if (done)
        done = reach(player, QStringLiteral("/player"));
    // A new player's home first offers the tutorials; this one knows the board.
    if (done && shows(player, QStringLiteral("I know this already"), 20))
        done = step(player, QStringLiteral("click I know this already"));
    return done;
}

using NewDevice = std::function<std::unique_ptr<WalkedApp>()>;

// The suite stand-in's mails, read through the walks' control port.
struct StandinMails : AppWalk {
    static Outbox outbox()
    {
        return [](const QString& email) {
            return control("GET",
                QStringLiteral("/outbox?email=")
                    + QString::fromLatin1(QUrl::toPercentEncoding(email)));
        };
    }
};

using CoachPublishes = std::function<::testing::AssertionResult(
    WalkedApp& coach, const Outbox& outbox, const QString& suffix, QString* link)>;

// From a new coach's first screen: the coach's plans published (`publish`, by default
// coachPublishesAPlan) and a player on a new device of `newDevice` joined and on the home
// (playerJoinsAndGoesHome). The accounts are new for each call; `suffix` tells them apart.
::testing::AssertionResult playerOfAPublishedPlan(WalkedApp& coach, const NewDevice& newDevice,
    std::unique_ptr<WalkedApp>* player, QString* suffix,
    const CoachPublishes& publish = coachPublishesAPlan)
{
    const Outbox outbox = StandinMails::outbox();
    static int walks = 0;
    *suffix = QString::number(QCoreApplication::applicationPid()) + QChar(u'a' + walks++);
    QString link;
    ::testing::AssertionResult done
        = walkAsNewCoach(coach, QStringLiteral("Skip for now (default: Rugby)"));
    if (done)
        done = publish(coach, outbox, *suffix, &link);
    if (!done)
        return done;
    *player = newDevice();
    if (!*player || !(*player)->isRunning())
        return ::testing::AssertionFailure() << "no second device";
    return playerJoinsAndGoesHome(**player, outbox, *suffix, link);
}

// The question shown is answered as a user would, by the input it asks for: a run drawn from
// the lit player, a tap on a receiver or a spot, a click on the field or the call chip `call`.
// Ends once the feedback's "Next" or "Finish" is offered; `kind` names the input used.
::testing::AssertionResult answerTheQuestion(WalkedApp& app, QString* kind,
    const QString& previous = {}, QString* asked = nullptr, const QString& call = kLine)
{
    // The lead-in plays first.
    const QStringList questions { QStringLiteral("Draw your run."),
        QStringLiteral("Draw their run."), QStringLiteral("Who gets the ball?"),
        QStringLiteral("Which spot is yours?"), QStringLiteral("Which spot is theirs?"),
        QStringLiteral("Where are you next?"), QStringLiteral("Where are they next?"),
        QStringLiteral("Where does the ball go?"), QStringLiteral("Which call is this?") };
    // In the feed the page of the question before stays built beside this one: its text is
    // passed over when another question shows too.
    const auto shown = [&](int seconds) {
        QStringList found;
        for (const QString& text : questions)
            if (shows(app, text, seconds))
                found << text;
        if (found.size() > 1)
            found.removeAll(previous);
        return found.isEmpty() ? QString() : found.front();
    };
    QString question;
    for (int round = 0; round < 20 && question.isEmpty(); ++round)
        question = shown(0);
    if (question.isEmpty()) {
        app.settle(1);
        question = shown(1);
    }
    if (question.isEmpty())
        return ::testing::AssertionFailure() << "no question shown";
    if (asked)
        *asked = question;
    // In the feed a question's page is built while the turn to it still runs, under the turn's
    // pictures, and the play's card stays built beside it out of view until the turn settles;
    // the card's branch menu reads the drill's own line as the call chip does. A user answers
    // what the settled page shows, once the card is gone.
    for (int round = 0; round < 20 && shows(app, QStringLiteral("Switch Branch"), 0); ++round)
        app.settle(0.25);
    // The lit players and receivers of the drill, by what the user reads on them.
    const QStringList players { QStringLiteral("#1"), QStringLiteral("#2"),
        QStringLiteral("Player 1"), QStringLiteral("Player 2") };
    // The board takes answers once its zoom into the question has settled: each way is tried
    // until one is taken.
    const auto anyOf = [&app](const QStringList& lines) {
        for (int round = 0; round < 20; ++round) {
            for (const QString& line : lines)
                if (answered(app, line))
                    return true;
            app.settle(0.5);
        }
        return false;
    };
    QStringList ways;
    if (question.startsWith(QStringLiteral("Draw"))) {
        *kind = QStringLiteral("drag");
        // A run begun away from the lit player (a corner of its reach) is refused with a hint
        // first; the lit player is named only once the board takes answers.
        QStringList stray;
        for (const QString& name : players)
            stray << QStringLiteral("drag ") + name + QStringLiteral(" @ 0 0 0 1");
        if (anyOf(stray))
            shows(app, QStringLiteral("Start the run from the lit player."), 3);
        for (const QString& name : players)
            ways << QStringLiteral("drag ") + name + QStringLiteral(" @ 0.5 0.5 1 0.2");
    } else if (question == QStringLiteral("Who gets the ball?")) {
        *kind = QStringLiteral("receiver");
        // The ball goes to the other attacker of the drill.
        const bool second = shows(app, QStringLiteral("PLAYER 2"), 0);
        ways << (second ? QStringLiteral("tap #1 @ 0.5 0.5") : QStringLiteral("tap #2 @ 0.5 0.5"));
        for (const QString& name : players)
            ways << QStringLiteral("tap ") + name + QStringLiteral(" @ 0.5 0.5");
    } else if (question.startsWith(QStringLiteral("Which spot"))) {
        *kind = QStringLiteral("tap");
        ways << QStringLiteral("tap 1 @ 0.5 0.5");
    } else if (question == QStringLiteral("Which call is this?")) {
        *kind = QStringLiteral("call");
        ways << QStringLiteral("click ") + call;
    } else {
        *kind = QStringLiteral("click");
        // A spot just beside the lit player or ball, a part of the answer area. Never the area
        // by its name: the band's question reads the same, and until the board has zoomed in
        // and takes answers a tap by that name lands on the band and is taken with no answer.
        for (const QString& name : players + QStringList { QStringLiteral("The ball") })
            ways << QStringLiteral("tap ") + name + QStringLiteral(" @ 0.9 0.5");
        // The ball's next spot may be asked among candidate spots, read by their order.
        ways << QStringLiteral("tap 1 @ 0.5 0.5");
    }
    if (!anyOf(ways))
        return ::testing::AssertionFailure() << "could not answer \"" << question.toStdString()
                                             << "\" by " << ways.join(" | ").toStdString() << "\n"
                                             << app.errors().right(1500).toStdString();
    // A call is scored right or off only, the off one naming the true call.
    if (*kind == QStringLiteral("call")
        && !shows(app,
            call == kLine ? QStringLiteral("Right")
                          : QStringLiteral("Not this time · this is ") + kLine,
            10))
        return ::testing::AssertionFailure() << "no feedback on the call " << call.toStdString();
    for (int round = 0; round < 30; ++round)
        if (shows(app, QStringLiteral("Next"), 0) || shows(app, QStringLiteral("Finish"), 0))
            return ::testing::AssertionSuccess();
        else
            app.settle(0.5);
    return ::testing::AssertionFailure() << "no feedback after the " << kind->toStdString();
}

// Each question of the session answered (answerTheQuestion) and "Next" pressed, until the last
// one's "Finish"; each answer shot as `shotPrefix`-N-KIND, the inputs used listed in `kinds`, a
// call answered by the chip `call`.
::testing::AssertionResult answerEveryQuestion(
    WalkedApp& app, const QString& shotPrefix, QStringList* kinds, const QString& call = kLine)
{
    QString last;
    for (int n = 1; n <= 10; ++n) {
        QString kind;
        const QString before = last;
        if (auto done = answerTheQuestion(app, &kind, before, &last, call); !done)
            return done;
        *kinds << kind;
        app.shot(QStringLiteral("%1-%2-%3").arg(shotPrefix).arg(n).arg(kind));
        // The page before keeps its "Next" in the feed: the last answer's "Finish" may follow
        // once the board has played the true move.
        if (shows(app, QStringLiteral("Finish"), 10))
            return step(app, QStringLiteral("click Finish"));
        if (auto done = step(app, QStringLiteral("click Next")); !done)
            return done;
    }
    return ::testing::AssertionFailure() << "no last question in 10";
}

// Every achievement dialog shown is closed with its "Nice!"; how many there were.
int closeCelebrations(WalkedApp& app, QStringList* names, const QStringList& known)
{
    int closed = 0;
    while (shows(app, QStringLiteral("Nice!"), closed == 0 ? 20 : 3)) {
        for (const QString& name : known)
            if (shows(app, name, 0))
                *names << name;
        app.shot(QStringLiteral("study-walk-celebration-%1").arg(closed));
        if (!answered(app, QStringLiteral("click Nice!")))
            break;
        ++closed;
        app.settle(1);
    }
    return closed;
}

const QStringList kAchievements { QStringLiteral("Plan Student"), QStringLiteral("Playmaker"),
    QStringLiteral("First Steps"), QStringLiteral("Studious"), QStringLiteral("Squad Ready") };

// `button` pressed, study mode of the plan opens and shows `awaited`.
::testing::AssertionResult openStudyMode(
    WalkedApp& app, const QString& button, const QString& awaited)
{
    ::testing::AssertionResult done = step(app, QStringLiteral("click ") + button);
    if (done)
        done = reach(app, QStringLiteral("/study/"));
    return done ? step(app, QStringLiteral("wait ") + awaited + QStringLiteral(" 30")) : done;
}

// From the overview of a one-play plan's study mode: "Start", every page of the feed by the
// Down key and the arrow buttons with the play run to its end, the check from the gate, each
// question answered (a call by the chip `call`), "Finish", the celebrations and the summary;
// back in the overview. Shots `prefix`-card, -gate, -answer-N-KIND and -summary.
::testing::AssertionResult studyFromTheOverview(
    WalkedApp& player, const QString& prefix, QStringList* celebrated, const QString& call)
{
    ::testing::AssertionResult done = step(player, QStringLiteral("click Start"));
    // The play's card runs it; once it has run to its end the next page opens by the key.
    if (done)
        done = step(player, QStringLiteral("wait Step 1 / 1 20"));
    if (!done)
        return done;
    player.settle(3);
    player.shot(prefix + QStringLiteral("-card"));
    player.settle(12);
    done = step(player, QStringLiteral("key Down"));
    if (done)
        done = step(player, QStringLiteral("wait Start the check 20"));
    if (!done)
        return done;
    player.shot(prefix + QStringLiteral("-gate"));
    // The arrow buttons go back to the card and on to the gate again, each once the turn
    // before has settled.
    done = step(player, QStringLiteral("click Previous page"));
    player.settle(1);
    if (done)
        done = step(player, QStringLiteral("click Next page"));
    player.settle(1);
    if (done)
        done = steps(player,
            { QStringLiteral("wait Start the check 10"), QStringLiteral("click Start the check") });
    QStringList kinds;
    if (done)
        done = answerEveryQuestion(player, prefix + QStringLiteral("-answer"), &kinds, call);
    if (!done)
        return done;
    closeCelebrations(player, celebrated, kAchievements);
    done = step(player, QStringLiteral("wait Ready for the session 30"));
    if (done) {
        player.shot(prefix + QStringLiteral("-summary"));
        done = steps(player,
            { QStringLiteral("click Back to the session"),
                QStringLiteral("wait Go through it again 20") });
    }
    return done;
}

// From the player's home: the hero's study mode and the plan studied in it
// (studyFromTheOverview, a call by the chip `call`).
::testing::AssertionResult studyThePlanFromTheHome(
    WalkedApp& player, QStringList* celebrated, const QString& call)
{
    ::testing::AssertionResult done
        = step(player, QStringLiteral("wait Enter study mode 60"), 70000);
    if (done)
        done = step(player, QStringLiteral("wait ") + kPlan + QStringLiteral(" 20"));
    if (!done) {
        player.shot(QStringLiteral("study-walk-stopped"));
        return done;
    }
    player.shot(QStringLiteral("study-walk-hero"));
    done = openStudyMode(player, QStringLiteral("Enter study mode"), QStringLiteral("Start"));
    if (!done)
        return done;
    player.shot(QStringLiteral("study-walk-overview"));
    return studyFromTheOverview(player, QStringLiteral("study-walk"), celebrated, call);
}

// A player of a published plan (playerOfAPublishedPlan, the plans of `publish`) who studied it
// from the home (studyThePlanFromTheHome, a call in the check answered by the chip `call`); a
// shot study-walk-stopped where that stopped.
::testing::AssertionResult playerWhoStudiedThePlan(WalkedApp& coach, const NewDevice& newDevice,
    std::unique_ptr<WalkedApp>* player, QString* suffix, QStringList* celebrated,
    const QString& call = kLine, const CoachPublishes& publish = coachPublishesAPlan)
{
    ::testing::AssertionResult done
        = playerOfAPublishedPlan(coach, newDevice, player, suffix, publish);
    if (done)
        done = studyThePlanFromTheHome(**player, celebrated, call);
    if (!done && *player)
        (*player)->shot(QStringLiteral("study-walk-stopped"));
    return done;
}

TEST_F(AppWalk, PlayerStudiesAPlanAndTakesTheCheck)
{
    QString suffix;
    std::unique_ptr<WalkedApp> second;
    QStringList celebrated;
    ASSERT_TRUE(playerWhoStudiedThePlan(
        app(), [this] { return secondApp(firstScreenText()); }, &second, &suffix, &celebrated));
    WalkedApp& player = *second;
    // The plan's completion asks the backend's counters: its first plan earns "Plan Student".
    std::cout << "celebrations: " << celebrated.join(", ").toStdString() << "\n";
    EXPECT_TRUE(celebrated.contains(QStringLiteral("Plan Student")))
        << celebrated.join(", ").toStdString();
    player.shot(QStringLiteral("study-walk-overview-finished"));

    // Closed, the home leads with what is left of the plan: the check asked one question of
    // the play, and its other questions are due at once.
    ASSERT_TRUE(step(player, QStringLiteral("click Close")));
    ASSERT_TRUE(reach(player, QStringLiteral("/player")));
    EXPECT_TRUE(shows(player, QStringLiteral("Start · about 3 min"), 30));
    player.shot(QStringLiteral("study-walk-home-after"));

    // The coach finds the plan on the home's calendar; its detail shows where the player stands
    // and opens study mode for the coach too.
    ASSERT_TRUE(send(QStringLiteral("push /coach")).startsWith(QStringLiteral("ok")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/coach")));
    ASSERT_TRUE(waitFor(kPlan, 30));
    shot(QStringLiteral("study-walk-coach-home"));
    ASSERT_TRUE(openPlanFromTheCoachHome(app(), kPlan));
    // The player's row: ready after a right answer, else the count of right answers.
    EXPECT_TRUE(waitFor(QStringLiteral("@pia_study") + suffix, 40));
    EXPECT_TRUE(waitFor(QStringLiteral("Ready"), 20) || waitFor(QStringLiteral("0 right of 1"), 5));
    shot(QStringLiteral("study-walk-coach-detail"));
    ASSERT_TRUE(openStudyMode(app(), QStringLiteral("Enter study mode"), QStringLiteral("Start")));
    shot(QStringLiteral("study-walk-coach-overview"));
}

// Study mode is left as every page is: with the feed open, Escape, Alt+Left and the mouse's back
// button each close the feed into the overview; on the overview each leaves the screen.
TEST_F(AppWalk, TheStudyScreenFollowsEveryWayBack)
{
    const Outbox outbox = StandinMails::outbox();
    const QString suffix
        = QString::number(QCoreApplication::applicationPid()) + QStringLiteral("b");
    QString link;
    ASSERT_TRUE(walkAsNewCoach(app(), QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(coachSharesTheDrill(app(), outbox, suffix, &link, false));
    ASSERT_TRUE(publishPlanFromTheHome(app(), kPlan));
    ASSERT_TRUE(send(QStringLiteral("push /coach")).startsWith(QStringLiteral("ok")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/coach")));
    ASSERT_TRUE(openPlanFromTheCoachHome(app(), kPlan));
    const QString detail = location();
    const QStringList ways { QStringLiteral("key Escape"), QStringLiteral("key Alt+Left"),
        QStringLiteral("mouseback") };
    // The overview's main button reads as far as the study has come.
    const QStringList opens { QStringLiteral("Start"), QStringLiteral("Resume · step 1"),
        QStringLiteral("Take the check"), QStringLiteral("Go through it again") };
    ASSERT_TRUE(openStudyMode(app(), QStringLiteral("Enter study mode"), QStringLiteral("Close")));
    const QString study = location();
    for (const QString& way : ways) {
        bool opened = false;
        for (const QString& open : opens)
            if (shows(app(), open, 0)) {
                ASSERT_TRUE(click(open));
                opened = true;
                break;
            }
        ASSERT_TRUE(opened) << "no way into the feed";
        ASSERT_TRUE(waitFor(QStringLiteral("Back to the session"), 20));
        app().settle(1);
        ASSERT_TRUE(send(way).startsWith(QStringLiteral("ok"))) << way.toStdString();
        EXPECT_TRUE(waitGone(QStringLiteral("Back to the session"), 5))
            << way.toStdString() << " leaves the feed open";
        EXPECT_EQ(location(), study) << way.toStdString() << " closes the feed only";
        if (location() != study) {
            ASSERT_TRUE(
                openStudyMode(app(), QStringLiteral("Enter study mode"), QStringLiteral("Close")));
        }
    }
    shot(QStringLiteral("study-back-walk-overview"));
    for (const QString& way : ways) {
        app().settle(0.5);
        ASSERT_TRUE(send(way).startsWith(QStringLiteral("ok"))) << way.toStdString();
        EXPECT_TRUE(waitForLocation(detail, 5)) << way.toStdString() << " keeps the overview";
        if (location() == study) {
            ASSERT_TRUE(click(QStringLiteral("Close")));
        }
        ASSERT_TRUE(waitForLocation(detail, 5));
        ASSERT_TRUE(
            openStudyMode(app(), QStringLiteral("Enter study mode"), QStringLiteral("Close")));
    }
}

// Rows written straight into the suite stand-in's database.
struct StandinRows : AppWalk {
    static ::testing::AssertionResult rightAnswersBefore(const QString& email, int count);
};

// Right answers the player of `email` has given on the team so far, raised to `count` with
// earlier ones on the team's plan, as if given in sittings before this one.
::testing::AssertionResult StandinRows::rightAnswersBefore(const QString& email, int count)
{
    const QString sql = QStringLiteral(
        "WITH player AS (SELECT u.id AS user_id, m.team_id FROM auth.users u"
        " JOIN public.team_members m ON m.user_id = u.id AND m.status = 'active'"
        " WHERE u.email = '%1'),"
        " given AS (SELECT count(*)::int AS n FROM public.team_exercise_results r"
        " JOIN player ON r.user_id = player.user_id WHERE r.outcome = 'right')"
        " INSERT INTO public.team_exercise_results"
        " (plan_id, user_id, team_id, item_key, kind, level, outcome, response_ms)"
        " SELECT p.id, player.user_id, player.team_id, 'earlier-' || k, 'next_position', 1,"
        " 'right', 900 FROM player JOIN public.team_training_plans p"
        " ON p.team_id = player.team_id, given, generate_series(1, %2 - given.n) k")
                            .arg(email)
                            .arg(count);
    const Json done
        = control("POST", QStringLiteral("/sql"), Json { { "sql", sql.toStdString() } });
    if (!done.is_object() || !done.empty())
        return ::testing::AssertionFailure() << done.dump();
    return ::testing::AssertionSuccess();
}

// The summary of a sitting with at least one right answer (it reads "0 right" without).
bool anyRight(WalkedApp& app)
{
    return !shows(app, QStringLiteral("0 right"), 0);
}

TEST_F(AppWalk, PlayerTakesTheExercisesDue)
{
    QString suffix;
    std::unique_ptr<WalkedApp> second;
    QStringList celebrated;
    // A call asked in the check is missed (the fork's chip), so that it is due again at once
    // and the exercises ask for a call whichever question the check asked. The plan is for
    // tomorrow, so that whatever the hour its session is not over and the missed call is due.
    ASSERT_TRUE(playerWhoStudiedThePlan(
        app(), [this] { return secondApp(firstScreenText()); }, &second, &suffix, &celebrated,
        kFork, coachPublishesAPlanForTomorrow));
    WalkedApp& player = *second;
    ASSERT_TRUE(step(player, QStringLiteral("click Close")));
    ASSERT_TRUE(reach(player, QStringLiteral("/player")));
    // Nine right answers given before: the next right one earns "Playmaker".
    ASSERT_TRUE(StandinRows::rightAnswersBefore(
        QStringLiteral("pia.study") + suffix + QStringLiteral("@club.org"), 9));

    // The home counts what is due and starts it.
    ASSERT_TRUE(step(player, QStringLiteral("wait Start · about 3 min 60"), 70000))
        << player.shot(QStringLiteral("exercise-walk-stopped")).toStdString();
    player.shot(QStringLiteral("exercise-walk-home"));
    ASSERT_TRUE(step(player, QStringLiteral("click Start · about 3 min")));
    ASSERT_TRUE(reach(player, QStringLiteral("/exercises/")));
    EXPECT_TRUE(player.location().endsWith(QStringLiteral("?from=home")))
        << player.location().toStdString();
    QStringList kinds;
    ASSERT_TRUE(answerEveryQuestion(player, QStringLiteral("exercise-walk-answer"), &kinds))
        << player.shot(QStringLiteral("exercise-walk-stopped")).toStdString();
    closeCelebrations(player, &celebrated, kAchievements);
    ASSERT_TRUE(step(player, QStringLiteral("wait Session done 30")));
    bool right = anyRight(player);
    player.shot(QStringLiteral("exercise-walk-summary"));
    // "Again" is offered while anything is still due (a wrong answer is due again at once).
    if (shows(player, QStringLiteral("Again"), 2)) {
        ASSERT_TRUE(step(player, QStringLiteral("click Again")));
        ASSERT_TRUE(answerEveryQuestion(player, QStringLiteral("exercise-walk-again"), &kinds))
            << player.shot(QStringLiteral("exercise-walk-stopped")).toStdString();
        closeCelebrations(player, &celebrated, kAchievements);
        ASSERT_TRUE(step(player, QStringLiteral("wait Session done 30")));
        right = right || anyRight(player);
        player.shot(QStringLiteral("exercise-walk-again"));
    }
    ASSERT_TRUE(step(player, QStringLiteral("click Close")));
    ASSERT_TRUE(reach(player, QStringLiteral("/player")));
    // The home offers the rest until nothing is due.
    for (int round = 0; round < 3 && shows(player, QStringLiteral("Start · about 3 min"), 5);
         ++round) {
        ASSERT_TRUE(step(player, QStringLiteral("click Start · about 3 min")));
        ASSERT_TRUE(answerEveryQuestion(player, QStringLiteral("exercise-walk-more"), &kinds))
            << player.shot(QStringLiteral("exercise-walk-stopped")).toStdString();
        closeCelebrations(player, &celebrated, kAchievements);
        ASSERT_TRUE(step(player, QStringLiteral("wait Session done 30")));
        right = right || anyRight(player);
        ASSERT_TRUE(step(player, QStringLiteral("click Close")));
        ASSERT_TRUE(reach(player, QStringLiteral("/player")));
    }
    std::cout << "answered by: " << kinds.join(", ").toStdString() << "\n";
    EXPECT_TRUE(kinds.contains(QStringLiteral("call"))) << kinds.join(", ").toStdString();
    std::cout << "celebrations: " << celebrated.join(", ").toStdString() << "\n";
    if (right) {
        EXPECT_TRUE(celebrated.contains(QStringLiteral("Playmaker")))
            << celebrated.join(", ").toStdString();
    }
    player.shot(QStringLiteral("exercise-walk-home-after"));

    // A finished plan with nothing due no longer leads the home, so its hero never reads
    // "Study again" there: the plan's detail offers it (see the walk of the upcoming sessions).
}

// The sessions of the next two days, for the home's strip.
const QString kNextPlan = QStringLiteral("Thursday shape");
const QString kLaterPlan = QStringLiteral("Friday shape");

QDate daysAhead(int days)
{
    return QDate::currentDate().addDays(days);
}

// The coach's drill shared (coachSharesTheDrill, not forked) and two plans of it published,
// for tomorrow and the day after (publishPlanFromTheHome).
::testing::AssertionResult coachPublishesTwoSessionsAhead(
    WalkedApp& coach, const Outbox& outbox, const QString& suffix, QString* link)
{
    ::testing::AssertionResult done = coachSharesTheDrill(coach, outbox, suffix, link, false);
    if (done)
        done = publishPlanFromTheHome(coach, kNextPlan, daysAhead(1));
    return done ? publishPlanFromTheHome(coach, kLaterPlan, daysAhead(2)) : done;
}

// Leaves study mode for `location`: the feed closed into the overview ("Back to the session"),
// then the overview's "Close".
::testing::AssertionResult closeStudyMode(WalkedApp& app, const QString& location)
{
    if (shows(app, QStringLiteral("Back to the session"), 0)) {
        if (auto done = steps(app,
                { QStringLiteral("click Back to the session"), QStringLiteral("wait Close 10") });
            !done)
            return done;
    }
    if (auto done = step(app, QStringLiteral("click Close")); !done)
        return done;
    return reach(app, location);
}

// With two sessions ahead the home leads with the next one's hero and lists the later one in
// its strip. The hero follows the study as it goes; the later session opens from the strip on
// its detail, where the player studies it to its end and is offered to study it again.
TEST_F(AppWalk, PlayerSeesTheUpcomingSessionsAndStudiesOneAgain)
{
    QString suffix;
    std::unique_ptr<WalkedApp> second;
    ASSERT_TRUE(playerOfAPublishedPlan(
        app(), [this] { return secondApp(firstScreenText()); }, &second, &suffix,
        coachPublishesTwoSessionsAhead));
    WalkedApp& player = *second;

    // The next session leads; the strip lists the sessions after it.
    ASSERT_TRUE(step(player, QStringLiteral("wait Enter study mode 60"), 70000))
        << player.shot(QStringLiteral("upcoming-walk-stopped")).toStdString();
    EXPECT_TRUE(shows(player, kNextPlan, 20));
    EXPECT_TRUE(shows(player, QStringLiteral("Next session"), 5));
    EXPECT_TRUE(shows(player, QStringLiteral("0 of 1 strategies studied"), 5));
    ASSERT_TRUE(shows(player, QStringLiteral("Upcoming"), 20));
    const QString laterChip = kLaterPlan + QStringLiteral(", Training, ") + dayChip(daysAhead(2));
    EXPECT_TRUE(shows(player, dayChip(daysAhead(2)), 5));
    // The tutorials' undo offer runs out first.
    player.settle(5);
    player.shot(QStringLiteral("upcoming-walk-home"));

    // The next session's play watched to its end, study mode left before the check: the hero
    // now asks for the check.
    ASSERT_TRUE(openStudyMode(player, QStringLiteral("Enter study mode"), QStringLiteral("Start")));
    ASSERT_TRUE(
        steps(player, { QStringLiteral("click Start"), QStringLiteral("wait Step 1 / 1 20") }));
    player.settle(15);
    ASSERT_TRUE(closeStudyMode(player, QStringLiteral("/player")));
    EXPECT_TRUE(step(player, QStringLiteral("wait Take the check 20")));
    EXPECT_TRUE(shows(player, QStringLiteral("1 of 1 strategies studied"), 5));
    player.shot(QStringLiteral("upcoming-walk-hero-check"));

    // The later session from the strip: its detail, its study mode, the check.
    ASSERT_TRUE(step(player, QStringLiteral("click ") + laterChip));
    ASSERT_TRUE(reach(player, QStringLiteral("/training-plans/")));
    ASSERT_TRUE(step(player, QStringLiteral("wait ") + kLaterPlan + QStringLiteral(" 30")));
    player.shot(QStringLiteral("upcoming-walk-detail"));
    ASSERT_TRUE(openStudyMode(player, QStringLiteral("Enter study mode"), QStringLiteral("Start")));
    QStringList celebrated;
    ASSERT_TRUE(studyFromTheOverview(player, QStringLiteral("upcoming-walk"), &celebrated, kLine))
        << player.shot(QStringLiteral("upcoming-walk-stopped")).toStdString();

    // Studied and checked: the detail offers it again, from its overview.
    ASSERT_TRUE(closeStudyMode(player, QStringLiteral("/training-plans/")));
    ASSERT_TRUE(step(player, QStringLiteral("wait Study again 30")));
    player.shot(QStringLiteral("upcoming-walk-study-again"));
    ASSERT_TRUE(openStudyMode(
        player, QStringLiteral("Study again"), QStringLiteral("Go through it again")));
}

} // namespace
} // namespace velmora::testing
