#include "app_walk.h"
#include "team_walk_steps.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QLocale>
#include <QProcess>

namespace velmora::testing {
namespace {

class PlansWalk : public AppWalk {
protected:
    static void SetUpTestSuite() { SetUpMailingSuite(); }

    // A new coach signed up and in as `email`, with the rugby drill in the playbook.
    ::testing::AssertionResult signedInCoachWithDrill(const QString& name, const QString& email)
    {
        auto done = startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)"));
        if (done)
            done = signUpAndConfirm(app(), name, email, kPassword);
        if (done)
            done = signInOnTab(app(), email, kPassword, true);
        if (done)
            done = saveRugbyDrillToPlaybook(app());
        return done;
    }
    // In an open editor: the name typed into `nameField`, one objective and the drill (the
    // picker shot as `pickerShot` when named).
    ::testing::AssertionResult nameObjectiveAndDrill(const QString& nameField, const QString& name,
        const QString& objective, const QString& pickerShot = {})
    {
        return velmora::testing::nameObjectiveAndDrill(
            app(), nameField, name, objective, pickerShot);
    }

    static inline const QString kPassword = QStringLiteral("lantern harbor quietly 42");
};

// A signed-in coach plans a personal session from the home's planner: a name, an objective, a
// play of the playbook and today's date; the session is saved to the account (sealed), shows on
// the home's week and opens again from there.
TEST_F(PlansWalk, CoachPlansAPersonalSessionAndReopensItFromTheHome)
{
    const QString email
        = QStringLiteral("pia.plans%1@club.org").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(signedInCoachWithDrill(QStringLiteral("Pia Plans"), email));

    // Home (the play's editor left the way it came), then the week's "My Planner" link.
    ASSERT_TRUE(send(QStringLiteral("push /coach")).startsWith("ok"));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/coach")));
    ASSERT_TRUE(waitFor(QStringLiteral("My Planner"), 30));
    ASSERT_TRUE(click(QStringLiteral("My Planner")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/planner")));
    ASSERT_TRUE(waitFor(QStringLiteral("Nothing Planned Yet")));
    EXPECT_TRUE(waitGone(QStringLiteral("planner"), 2)) << "the screen, not the route page";
    shot(QStringLiteral("plans-walk-empty"));

    // A new session: refused without a name, then named, with an objective and a play.
    ASSERT_TRUE(click(QStringLiteral("New Session")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/planner/edit")));
    ASSERT_TRUE(waitFor(QStringLiteral("Set Schedule Date")));
    ASSERT_TRUE(click(QStringLiteral("Save")));
    EXPECT_TRUE(waitFor(QStringLiteral("Please enter a session name"), 5));
    ASSERT_TRUE(
        nameObjectiveAndDrill(QStringLiteral("Session Name"), QStringLiteral("Tuesday lineouts"),
            QStringLiteral("Win our own ball"), QStringLiteral("plans-walk-picker")));
    ASSERT_TRUE(waitFor(QStringLiteral("Easy"), 5) || waitFor(QStringLiteral("10 min"), 5));
    ASSERT_TRUE(click(QStringLiteral("Set Schedule Date")));
    ASSERT_TRUE(waitFor(QStringLiteral("OK")));
    ASSERT_TRUE(click(QStringLiteral("OK")));
    // The day, then its time.
    ASSERT_TRUE(waitFor(QStringLiteral("Select time")));
    ASSERT_TRUE(click(QStringLiteral("OK")));
    ASSERT_TRUE(waitGone(QStringLiteral("Set Schedule Date"), 5));
    shot(QStringLiteral("plans-walk-editor"));
    ASSERT_TRUE(click(QStringLiteral("Save")));
    ASSERT_TRUE(waitFor(QStringLiteral("Session saved"), 20));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/planner")));
    ASSERT_TRUE(waitFor(QStringLiteral("Tuesday lineouts")));
    shot(QStringLiteral("plans-walk-list"));

    // Stored on the account, sealed: no text in clear.
    const Json rows
        = readAsUntil(email, kPassword, QStringLiteral("/rest/v1/personal_plans?select=*"),
            [](const Json& rows) { return rows.is_array() && !rows.empty(); });
    ASSERT_TRUE(rows.is_array() && rows.size() == 1) << rows.dump();
    EXPECT_EQ(rows[0].dump().find("Tuesday"), std::string::npos);

    // Back on the home, the week shows it; it opens from there.
    ASSERT_TRUE(click(QStringLiteral("Back")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/coach")));
    ASSERT_TRUE(waitFor(QStringLiteral("Tuesday lineouts"), 30));
    shot(QStringLiteral("plans-walk-home"));
    // A home with plays shows its one-time tip on the Discover tab first.
    if (waitFor(QStringLiteral("Community, Library & Lessons"), 5)) {
        ASSERT_TRUE(click(QStringLiteral("Finish")));
    }
    ASSERT_TRUE(click(QStringLiteral("Tuesday lineouts")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/planner/")));
    ASSERT_TRUE(waitFor(QStringLiteral("Win our own ball")));
    EXPECT_TRUE(waitFor(QStringLiteral("Programme")));
    EXPECT_TRUE(waitFor(QStringLiteral("2 v 1 Passing Drill")));
    shot(QStringLiteral("plans-walk-detail"));
}

// A coach with a team and the drill shared with it plans from the home's month: today's "New
// Plan" asks where the session goes. "Just for you" makes a personal session (a name, an
// objective, a play) that marks the day, opens from its entry, edits and deletes; "For the squad"
// makes a team draft with the shared drill that the team board's plan list shows, gets a reminder
// a day before and is published.
TEST_F(PlansWalk, CoachPlansPersonalAndTeamSessions)
{
    const QString email
        = QStringLiteral("cora.plans%1@club.org").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(signUpAndConfirm(app(), QStringLiteral("Cora Plans"), email, kPassword));
    ASSERT_TRUE(signInOnTab(app(), email, kPassword, true));

    // The team, from the library's Team tab; the drill, saved to the playbook, shared with it.
    ASSERT_TRUE(send(QStringLiteral("push /strategy-browser?tab=team")).startsWith("ok"));
    ASSERT_TRUE(waitFor(QStringLiteral("Create Team")));
    ASSERT_TRUE(click(QStringLiteral("Create Team")));
    ASSERT_TRUE(waitFor(QStringLiteral("Give your team a name"), 20));
    ASSERT_TRUE(click(QStringLiteral("Team Name")));
    ASSERT_TRUE(type(QStringLiteral("harbour owls")));
    ASSERT_TRUE(click(QStringLiteral("Create Team")));
    ASSERT_TRUE(waitFor(QStringLiteral("1 member")));
    ASSERT_TRUE(shareDrillWithTeam(app()));

    // Home tab, the month, tomorrow's "New Plan": just for the coach.
    ASSERT_TRUE(send(QStringLiteral("push /coach")).startsWith("ok"));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/coach")));
    if (waitFor(QStringLiteral("Community, Library & Lessons"), 5)) {
        ASSERT_TRUE(click(QStringLiteral("Finish")));
    }
    ASSERT_TRUE(waitFor(QStringLiteral("Calendar"), 30));
    ASSERT_TRUE(click(QStringLiteral("Calendar")));
    ASSERT_TRUE(waitFor(QStringLiteral("No plans scheduled"), 10));
    // Tomorrow, tapped in the month (on the next month's page when today ends this one) unless
    // the month kept it picked, as a tap on the picked day would clear it; the day's list names
    // it over its "New Plan". A plan made on a day starts at its midnight, so today's would
    // already lie behind the home's window in the afternoon.
    const QDate today = QDate::currentDate();
    const QDate tomorrow = today.addDays(1);
    const QLocale english(QLocale::English);
    const QString tomorrowCell = english.toString(tomorrow, QStringLiteral("ddd, MMM d"));
    const QString tomorrowList = english.toString(tomorrow, QStringLiteral("ddd, MMM d, yyyy"));
    const auto pickTomorrow = [&] {
        if (waitFor(tomorrowList, 3))
            return true;
        if (tomorrow.month() != today.month() && !click(QStringLiteral("Next")))
            return false;
        return waitFor(tomorrowCell, 10) && click(tomorrowCell) && waitFor(tomorrowList, 10);
    };
    ASSERT_TRUE(pickTomorrow());
    ASSERT_TRUE(click(QStringLiteral("New Plan")));
    ASSERT_TRUE(waitFor(QStringLiteral("Just for you"), 10));
    shot(QStringLiteral("plans-both-target"));
    ASSERT_TRUE(click(QStringLiteral("Just for you")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/planner/edit")));
    ASSERT_TRUE(waitFor(QStringLiteral("Session Name"), 20));
    ASSERT_TRUE(nameObjectiveAndDrill(QStringLiteral("Session Name"),
        QStringLiteral("Monday lineouts"), QStringLiteral("Win our own ball")));
    ASSERT_TRUE(waitFor(QStringLiteral("10 min"), 10));
    ASSERT_TRUE(click(QStringLiteral("Save")));
    ASSERT_TRUE(waitFor(QStringLiteral("Session saved"), 20));

    // The home leads with it ("Open"); tomorrow in the month lists it, and its entry opens it to
    // be edited, then deleted.
    ASSERT_TRUE(waitForLocation(QStringLiteral("/coach")));
    ASSERT_TRUE(waitFor(QStringLiteral("Monday lineouts"), 30));
    EXPECT_TRUE(waitFor(QStringLiteral("Open"), 10));
    if (!waitFor(QStringLiteral("Week"), 3)) {
        ASSERT_TRUE(click(QStringLiteral("Calendar")));
    }
    // The month kept tomorrow picked, or opened anew on today (a tap on the picked day would
    // clear it).
    ASSERT_TRUE(waitFor(tomorrowCell, 10));
    if (!waitFor(QStringLiteral("1 strategy"), 3)) {
        ASSERT_TRUE(click(tomorrowCell));
    }
    // The entry's line under its name (the hero names the session too).
    ASSERT_TRUE(waitFor(QStringLiteral("1 strategy"), 10));
    shot(QStringLiteral("plans-both-day"));
    ASSERT_TRUE(click(QStringLiteral("1 strategy")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/planner/")));
    ASSERT_TRUE(waitFor(QStringLiteral("Win our own ball"), 20));
    ASSERT_TRUE(click(QStringLiteral("Edit Session")));
    ASSERT_TRUE(waitFor(QStringLiteral("Session Name"), 20));
    ASSERT_TRUE(click(QStringLiteral("Delete Session")));
    ASSERT_TRUE(waitFor(QStringLiteral("Delete"), 10));
    shot(QStringLiteral("plans-both-delete"));
    ASSERT_TRUE(click(QStringLiteral("Delete")));
    ASSERT_TRUE(waitFor(QStringLiteral("Session deleted"), 20));
    ASSERT_TRUE(waitGone(QStringLiteral("Monday lineouts"), 20));

    // For the squad: a draft, listed, with a reminder a day before, then published.
    ASSERT_TRUE(send(QStringLiteral("push /coach")).startsWith("ok"));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/coach")));
    ASSERT_TRUE(waitFor(QStringLiteral("Calendar"), 30));
    if (!waitFor(QStringLiteral("No plans scheduled"), 3)) {
        ASSERT_TRUE(click(QStringLiteral("Calendar")));
    }
    ASSERT_TRUE(pickTomorrow());
    ASSERT_TRUE(click(QStringLiteral("New Plan")));
    ASSERT_TRUE(waitFor(QStringLiteral("For the squad"), 10));
    ASSERT_TRUE(click(QStringLiteral("For the squad")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/training-plans/edit")));
    ASSERT_TRUE(waitFor(QStringLiteral("New Training Plan"), 20));
    // The shared drill is offered by the team's picker.
    ASSERT_TRUE(nameObjectiveAndDrill(QStringLiteral("Plan Name"), QStringLiteral("Squad lineouts"),
        QStringLiteral("Drive from the catch")));
    ASSERT_TRUE(click(QStringLiteral("Save Draft")));
    ASSERT_TRUE(waitFor(QStringLiteral("Draft saved"), 30));
    // The plan list, from the home: the draft waiting leads it with its review link.
    ASSERT_TRUE(send(QStringLiteral("push /coach")).startsWith("ok"));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/coach")));
    ASSERT_TRUE(waitFor(QStringLiteral("Review and publish"), 60));
    shot(QStringLiteral("plans-both-home-drafts"));
    ASSERT_TRUE(click(QStringLiteral("Review and publish")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/training-plans?filter=draft")));
    ASSERT_TRUE(waitFor(QStringLiteral("Squad lineouts"), 30));
    shot(QStringLiteral("plans-both-team-list"));
    ASSERT_TRUE(click(QStringLiteral("Squad lineouts")));
    ASSERT_TRUE(waitFor(QStringLiteral("Edit Plan"), 20));
    EXPECT_TRUE(waitFor(QStringLiteral("2 v 1 Passing Drill"), 10));
    ASSERT_TRUE(waitFor(QStringLiteral("Reminders"), 10));
    ASSERT_TRUE(click(QStringLiteral("Add")));
    ASSERT_TRUE(waitFor(QStringLiteral("1 day before the session"), 10));
    shot(QStringLiteral("plans-both-reminder-sheet"));
    ASSERT_TRUE(click(QStringLiteral("1 day before the session")));
    ASSERT_TRUE(waitFor(QStringLiteral("Reminder added"), 20));
    ASSERT_TRUE(waitFor(QStringLiteral("24 h before the session"), 20));
    shot(QStringLiteral("plans-both-reminder"));
    ASSERT_TRUE(click(QStringLiteral("Save & Publish")));
    ASSERT_TRUE(waitFor(QStringLiteral("Plan published"), 30));
    // Back on the list of drafts, which it has left for the published ones.
    ASSERT_TRUE(waitForLocation(QStringLiteral("/training-plans?filter=draft")));
    ASSERT_TRUE(waitGone(QStringLiteral("Squad lineouts"), 30));
    ASSERT_TRUE(click(QStringLiteral("Published")));
    ASSERT_TRUE(waitFor(QStringLiteral("Squad lineouts"), 30));
    shot(QStringLiteral("plans-both-published"));
}

// The text poppler reads from a PDF, in reading order.
QString pdfText(const QString& path)
{
    QProcess reader;
    reader.start(
        QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
    reader.waitForFinished(60000);
    return QString::fromUtf8(reader.readAllStandardOutput());
}

// A coach shapes a session in the planner: a section with a play in it and two sides, one with
// a guest, then a free step dragged into the section; the detail frames the section, and its
// print button writes the session sheet into Downloads.
TEST_F(AppWalk, CoachShapesASessionAndPrintsIt)
{
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(saveRugbyDrillToPlaybook(app()));
    ASSERT_TRUE(send(QStringLiteral("push /coach")).startsWith("ok"));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/coach")));
    ASSERT_TRUE(waitFor(QStringLiteral("My Planner"), 30));
    if (waitFor(QStringLiteral("Community, Library & Lessons"), 3)) {
        ASSERT_TRUE(click(QStringLiteral("Finish")));
    }
    ASSERT_TRUE(click(QStringLiteral("My Planner")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/planner")));
    ASSERT_TRUE(waitFor(QStringLiteral("New Session")));
    ASSERT_TRUE(click(QStringLiteral("New Session")));
    ASSERT_TRUE(waitFor(QStringLiteral("Set Schedule Date")));
    ASSERT_TRUE(click(QStringLiteral("Session Name")));
    ASSERT_TRUE(type(QStringLiteral("Thursday shape")));

    // A section, split into two sides, a guest on the first.
    ASSERT_TRUE(click(QStringLiteral("Add")));
    ASSERT_TRUE(waitFor(QStringLiteral("Section"), 5));
    ASSERT_TRUE(click(QStringLiteral("Section")));
    ASSERT_TRUE(waitFor(QStringLiteral("Section title"), 10));
    // The sheet slides in over the editor with the keys in its title field: typed at once,
    // without a click.
    app().settle(0.6);
    ASSERT_TRUE(type(QStringLiteral("Attack shape")));
    ASSERT_TRUE(waitFor(QStringLiteral("Attack shape"), 5)) << "the title took the keys";
    ASSERT_TRUE(click(QStringLiteral("Split into sides")));
    ASSERT_TRUE(waitFor(QStringLiteral("A player not on the app"), 5));
    ASSERT_TRUE(click(QStringLiteral("A player not on the app")));
    ASSERT_TRUE(type(QStringLiteral("Sam Guest")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(waitFor(QStringLiteral("Sam Guest"), 5));
    shot(QStringLiteral("shape-walk-section-sheet"));
    ASSERT_TRUE(click(QStringLiteral("Done")));
    ASSERT_TRUE(waitFor(QStringLiteral("Attack shape"), 5));

    // The play goes into the section through its menu.
    ASSERT_TRUE(click(QStringLiteral("Edit section")));
    ASSERT_TRUE(waitFor(QStringLiteral("Add strategies here"), 5));
    ASSERT_TRUE(click(QStringLiteral("Add strategies here")));
    ASSERT_TRUE(waitFor(QStringLiteral("2 v 1 Passing Drill"), 10));
    ASSERT_TRUE(click(QStringLiteral("2 v 1 Passing Drill")));
    ASSERT_TRUE(click(QStringLiteral("Add (1)")));
    // The one play added opens its step sheet at once.
    ASSERT_TRUE(waitFor(QStringLiteral("Done"), 10));
    ASSERT_TRUE(click(QStringLiteral("Done")));
    ASSERT_TRUE(waitGone(QStringLiteral("Done"), 10));
    ASSERT_TRUE(waitFor(QStringLiteral("Coach notes: Note"), 10));

    // A free step after the section, named in the step sheet.
    ASSERT_TRUE(click(QStringLiteral("Add")));
    ASSERT_TRUE(waitFor(QStringLiteral("Free step"), 5));
    ASSERT_TRUE(click(QStringLiteral("Free step")));
    ASSERT_TRUE(waitFor(QStringLiteral("Warm-up, water break…"), 10));
    // The step's title takes the keys as its sheet opens.
    app().settle(0.6);
    ASSERT_TRUE(type(QStringLiteral("Water break")));
    ASSERT_TRUE(waitFor(QStringLiteral("Water break"), 5)) << "the title took the keys";
    shot(QStringLiteral("shape-walk-step-sheet"));
    ASSERT_TRUE(click(QStringLiteral("Done")));
    ASSERT_TRUE(waitFor(QStringLiteral("Water break"), 5));

    // The free step, added after the section, is dragged by its handle (the row's right end)
    // into the section, above the play.
    ASSERT_TRUE(
        send(QStringLiteral("drag Water break @ 0.985 0.5 onto 2 v 1 Passing Drill @ 0.5 0.2"))
            .startsWith("ok"));
    app().settle(1);
    shot(QStringLiteral("shape-walk-editor"));
    ASSERT_TRUE(click(QStringLiteral("Save")));
    ASSERT_TRUE(waitFor(QStringLiteral("Session saved"), 20));
    ASSERT_TRUE(waitFor(QStringLiteral("Thursday shape"), 10));

    // The detail frames the section with its sides; the print button writes the PDF.
    ASSERT_TRUE(click(QStringLiteral("Thursday shape")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/planner/")));
    ASSERT_TRUE(waitFor(QStringLiteral("Attack shape"), 10));
    EXPECT_TRUE(waitFor(QStringLiteral("Water break"), 5));
    EXPECT_TRUE(waitFor(QStringLiteral("2 v 1 Passing Drill"), 5));
    shot(QStringLiteral("shape-walk-detail"));
    ASSERT_TRUE(click(QStringLiteral("Print this session (PDF)")));
    ASSERT_TRUE(waitFor(QStringLiteral("Open Folder"), 120));
    shot(QStringLiteral("shape-walk-printed"));

    const QDir downloads(folder() + QStringLiteral("/home/Downloads"));
    const QStringList sheets = downloads.entryList({ QStringLiteral("*.pdf") }, QDir::Files);
    ASSERT_EQ(sheets.size(), 1) << downloads.entryList().join(", ").toStdString();
    EXPECT_EQ(sheets.front(), QStringLiteral("session_Thursday_shape.pdf"));
    const QString text = pdfText(downloads.filePath(sheets.front()));
    const qsizetype title = text.indexOf(QStringLiteral("Thursday shape"));
    const qsizetype section = text.indexOf(QStringLiteral("Attack shape"));
    const qsizetype play = text.indexOf(QStringLiteral("2 v 1 Passing Drill"));
    const qsizetype free = text.indexOf(QStringLiteral("Water break"));
    // The dragged step now stands in the section before the play.
    EXPECT_TRUE(title >= 0 && section > title && free > section && play > free) << qPrintable(text);

    // The home's week opens its month; a new session on the selected day starts from there.
    ASSERT_TRUE(send(QStringLiteral("push /coach")).startsWith("ok"));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/coach")));
    ASSERT_TRUE(waitFor(QStringLiteral("Calendar"), 30));
    ASSERT_TRUE(click(QStringLiteral("Calendar")));
    ASSERT_TRUE(waitFor(QStringLiteral("CALENDAR"), 10));
    ASSERT_TRUE(waitFor(QStringLiteral("No plans scheduled"), 10));
    shot(QStringLiteral("shape-walk-month"));
    ASSERT_TRUE(click(QStringLiteral("New Plan")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/planner/edit")));
}

// A coach builds a session of two sections; the one play added into the first opens its step
// sheet at once; then its handle carries it into the second section, the play seen under the
// pointer and the drop line where it will land while the button is still held; the sheet printed
// lists it under the second section.
TEST_F(PlansWalk, ACoachDragsAStepAndSeesItMove)
{
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    ASSERT_TRUE(saveRugbyDrillToPlaybook(app()));
    ASSERT_TRUE(send(QStringLiteral("push /coach")).startsWith("ok"));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/coach")));
    ASSERT_TRUE(waitFor(QStringLiteral("My Planner"), 30));
    ASSERT_TRUE(click(QStringLiteral("My Planner")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/planner")));
    ASSERT_TRUE(waitFor(QStringLiteral("New Session")));
    ASSERT_TRUE(click(QStringLiteral("New Session")));
    ASSERT_TRUE(waitFor(QStringLiteral("Set Schedule Date")));
    ASSERT_TRUE(click(QStringLiteral("Session Name")));
    ASSERT_TRUE(type(QStringLiteral("Friday moves")));

    // Two sections, from the heading's one "Add" menu.
    for (const QString& title : { QStringLiteral("Warm-up"), QStringLiteral("Main part") }) {
        ASSERT_TRUE(click(QStringLiteral("Add")));
        ASSERT_TRUE(waitFor(QStringLiteral("Section"), 5));
        ASSERT_TRUE(click(QStringLiteral("Section")));
        ASSERT_TRUE(waitFor(QStringLiteral("Section title"), 10));
        app().settle(0.6);
        ASSERT_TRUE(click(QStringLiteral("Warm-up, Workshop 1, Opposition…")));
        ASSERT_TRUE(type(title));
        ASSERT_TRUE(click(QStringLiteral("Done")));
        ASSERT_TRUE(waitFor(title, 5));
        app().settle(0.6);
    }

    // One play into the first section: its step sheet opens by itself.
    ASSERT_TRUE(click(QStringLiteral("Edit section")));
    ASSERT_TRUE(waitFor(QStringLiteral("Add strategies here"), 5));
    ASSERT_TRUE(click(QStringLiteral("Add strategies here")));
    ASSERT_TRUE(waitFor(QStringLiteral("2 v 1 Passing Drill"), 10));
    ASSERT_TRUE(click(QStringLiteral("2 v 1 Passing Drill")));
    ASSERT_TRUE(click(QStringLiteral("Add (1)")));
    // The sheet's notes field (the rows' pills read "Coach notes" too).
    const QString notesHint = QStringLiteral("What to watch for, what to call out…");
    ASSERT_TRUE(waitFor(notesHint, 10)) << "the play's sheet, at once";
    app().settle(0.6);
    shot(QStringLiteral("drag-walk-step-sheet"));
    ASSERT_TRUE(click(QStringLiteral("Done")));
    ASSERT_TRUE(waitGone(notesHint, 10));
    ASSERT_TRUE(waitFor(QStringLiteral("Drag steps here"), 5)) << "the second section is empty";
    app().settle(0.6);

    // Carried by its handle (the row's right end) onto the second section's placeholder, and
    // held there: the row rides under the pointer, the line shows where it lands.
    ASSERT_TRUE(
        send(QStringLiteral("hold 2 v 1 Passing Drill @ 0.985 0.5 onto Drag steps here @ 0.5 0.3"))
            .startsWith("ok"));
    app().settle(0.5);
    shot(QStringLiteral("drag-walk-mid-drag"));
    ASSERT_TRUE(send(QStringLiteral("release")).startsWith("ok"));
    app().settle(1);
    shot(QStringLiteral("drag-walk-dropped"));
    ASSERT_TRUE(waitFor(QStringLiteral("Drag steps here"), 5)) << "the first section is empty now";

    // Saved and printed: the play stands under the second section.
    ASSERT_TRUE(click(QStringLiteral("Save")));
    ASSERT_TRUE(waitFor(QStringLiteral("Session saved"), 20));
    ASSERT_TRUE(waitFor(QStringLiteral("Friday moves"), 10));
    ASSERT_TRUE(click(QStringLiteral("Friday moves")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/planner/")));
    ASSERT_TRUE(waitFor(QStringLiteral("Main part"), 10));
    ASSERT_TRUE(click(QStringLiteral("Print this session (PDF)")));
    ASSERT_TRUE(waitFor(QStringLiteral("Open Folder"), 120));
    const QDir downloads(folder() + QStringLiteral("/home/Downloads"));
    const QStringList sheets = downloads.entryList({ QStringLiteral("*.pdf") }, QDir::Files);
    ASSERT_EQ(sheets.size(), 1) << downloads.entryList().join(", ").toStdString();
    const QString text = pdfText(downloads.filePath(sheets.front()));
    const qsizetype first = text.indexOf(QStringLiteral("Warm-up"));
    const qsizetype second = text.indexOf(QStringLiteral("Main part"));
    const qsizetype play = text.indexOf(QStringLiteral("2 v 1 Passing Drill"));
    EXPECT_TRUE(first >= 0 && second > first && play > second) << qPrintable(text);
}

} // namespace
} // namespace velmora::testing
