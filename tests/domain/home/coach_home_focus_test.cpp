/*
 * Checks the rules and wording of the coach home screen by feeding fixed times and hand-built
 * sessions to plain functions and comparing their results. Many cases sit at the edges where an
 * answer flips: the ends of the session window, the hours of the day, the week limits, singular
 * against plural. Sessions are placed relative to one fixed noon, and dates are built in local
 * time, so the expected hours and weekdays do not depend on the zone the tests run in.
 */
#include "domain/home/coach_home_focus.h"
#include "domain/home/home_rules.h"
#include "domain/home/home_texts.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Microseconds, matching addMicroseconds. An hour is 3,600,000,000 and exceeds a 32-bit int, so
// the arithmetic starts from int64_t.
constexpr int64_t kMinute = int64_t(60) * 1000 * 1000;
constexpr int64_t kHour = 60 * kMinute;

DateTime local(int year, int month, int day, int hour, int minute = 0)
{
    return DateTime::fromMillisecondsSinceEpoch(
        QDateTime(QDate(year, month, day), QTime(hour, minute)).toMSecsSinceEpoch());
}

// Wednesday, 4 March 2026, 12:00.
const DateTime kNow = local(2026, 3, 4, 12);

// fromNow is an offset in microseconds from kNow, negative for a session already started. Fields
// not set here, such as minutes, keep their defaults.
ScheduledSession session(const char* id, int64_t fromNow, int64_t items, bool draft = false,
    PlanSource source = PlanSource::personal)
{
    ScheduledSession s;
    s.id = QString::fromLatin1(id);
    s.name = QStringLiteral("Session ") + s.id;
    s.start = kNow.addMicroseconds(fromNow);
    s.itemCount = items;
    s.isDraft = draft;
    s.source = source;
    return s;
}

struct FocusCase {
    const char* name;
    std::vector<ScheduledSession> sessions;
    bool hasTeam;
    int64_t plays;
    // Empty means the team summary is missing, which gives a different answer from a team of one.
    std::optional<int64_t> members;
    CoachHomeFocus expected;
};

TEST(CoachHomeFocus, TheFirstRuleThatMatchesDecides)
{
    // A session counts as soon when it started less than six hours ago or starts within 48 hours:
    // exactly -6 h is out, exactly +48 h is in, and one minute more is out again. Inside that
    // window drafts and sessions without items are passed over, even if they start earlier.
    const ScheduledSession fiveAgo = session("a", -5 * kHour, 3);
    const ScheduledSession atEnd = session("b", 48 * kHour, 2);
    // Drafts are looked for beyond the 48-hour window: 30 days ahead still yields one draft,
    // paired with the 4 members.
    const ScheduledSession draftMonth = session("d", 30 * 24 * kHour, 2, true, PlanSource::team);
    const ScheduledSession emptySoon = session("e", 2 * kHour, 0);
    const ScheduledSession fullLater = session("f", 4 * kHour, 2);
    // Empty sessions are not held to the 48 hours either; one 21 days ahead is still reported when
    // nothing fuller is near.
    const ScheduledSession emptyWeeks = session("w", 21 * 24 * kHour, 0);
    const FocusCase cases[] = {
        { "started five hours ago", { fiveAgo }, false, 1, {},
            coach::FocusSessionSoon { fiveAgo } },
        { "started exactly six hours ago", { session("x", -6 * kHour, 3) }, false, 1, {},
            coach::FocusPlanNextSession { 1, {} } },
        { "starts exactly at the window end", { atEnd }, false, 1, {},
            coach::FocusSessionSoon { atEnd } },
        { "starts a minute after the window", { session("y", 48 * kHour + kMinute, 2) }, false, 1,
            {}, coach::FocusPlanNextSession { 1, {} } },
        { "a draft a month ahead", { draftMonth }, true, 1, 4,
            coach::FocusDraftsToPublish { 1, 4 } },
        { "a draft in the window is passed over", { session("d2", kHour, 2, true), fullLater },
            false, 1, {}, coach::FocusSessionSoon { fullLater } },
        { "empty then full session", { emptySoon, fullLater }, false, 1, {},
            coach::FocusSessionSoon { fullLater } },
        { "an empty session weeks ahead", { emptyWeeks }, false, 1, {},
            coach::FocusEmptySession { emptyWeeks } },
        { "a team of one", {}, true, 5, 1, coach::FocusTeamNoMembers {} },
        { "a team whose summary is missing", {}, true, 2, {},
            coach::FocusPlanNextSession { 2, {} } },
        { "trashed plays only", {}, false, 0, {}, coach::FocusFirstPlay {} },
        { "one active play", {}, false, 1, {}, coach::FocusPlanNextSession { 1, {} } },
    };
    for (const FocusCase& c : cases) {
        EXPECT_EQ(
            resolveCoachHomeFocus(c.hasTeam, kNow, c.sessions, c.plays, c.members), c.expected)
            << c.name;
    }
}

TEST(CoachHomeFocus, StudyFiguresOnlyEnrichATeamSessionWithATally)
{
    const coach::FocusSessionSoon team { session("t", kHour, 2, false, PlanSource::team) };
    const coach::FocusSessionSoon personal { session("p", kHour, 2) };
    const coach::StudyTally tally { 2, 3 };
    // Without a tally the ready count is dropped too, and the focus comes back unchanged. With a
    // tally, a missing ready count stays empty instead of becoming zero. A personal session
    // ignores both figures.
    EXPECT_EQ(withStudyTally(team, std::nullopt, 1), team);
    const coach::FocusSessionSoon tallied = withStudyTally(team, tally, std::nullopt);
    EXPECT_EQ(tallied.tally, tally);
    EXPECT_FALSE(tallied.readyCount);
    EXPECT_EQ(withStudyTally(team, tally, 1).readyCount, 1);
    EXPECT_EQ(withStudyTally(personal, tally, 1), personal);
    // Kinds never compare equal.
    EXPECT_NE(CoachHomeFocus(coach::FocusFirstPlay {}), CoachHomeFocus(coach::FocusLoading {}));
}

TEST(CoachHomeFocus, WeekHelpers)
{
    // The week runs from Monday 00:00 up to but not including the next Monday 00:00, so Wednesday
    // 4 March falls in 2 to 9 March.
    const PlannerWeek week = PlannerWeek::containing(kNow);
    EXPECT_EQ(week.start, local(2026, 3, 2, 0));
    EXPECT_EQ(week.end, local(2026, 3, 9, 0));
    ScheduledSession atStart = session("s", 0, 1);
    atStart.start = week.start;
    ScheduledSession atEnd = session("e", 0, 1);
    atEnd.start = week.end;
    ScheduledSession middle = session("m", 0, 1, false, PlanSource::team);
    // Passed out of order: atEnd is dropped because it belongs to the next week, and the rest come
    // back sorted by start, s before m.
    const auto inside = sessionsInWeek({ middle, atEnd, atStart }, week.start, week.end);
    ASSERT_EQ(inside.size(), 2u);
    EXPECT_EQ(inside[0].id, QStringLiteral("s"));
    EXPECT_EQ(inside[1].id, QStringLiteral("m"));
    EXPECT_EQ(countWeekSources({}), std::make_pair(int64_t(0), int64_t(0)));
    EXPECT_EQ(countWeekSources(inside), std::make_pair(int64_t(1), int64_t(1)));
    EXPECT_EQ(selectionWithinWeek(kNow, week), kNow);
    EXPECT_FALSE(selectionWithinWeek(week.end, week));
    EXPECT_FALSE(selectionWithinWeek(std::nullopt, week));
}

TEST(CoachHomeTexts, GreetingsByHourAndFocus)
{
    const CoachHomeFocus plan = coach::FocusPlanNextSession { 1, {} };
    // Morning ends at 12:00 and afternoon at 18:00, with each boundary belonging to the later
    // part. A first-play focus overrides the hour, at 09:00 as at 21:00, and without a name the
    // comma goes as well.
    const struct {
        DateTime at;
        CoachHomeFocus focus;
        std::optional<QString> name;
        const char* expected;
    } cases[] = {
        { local(2026, 3, 4, 11, 59), plan, QStringLiteral("Sam"), "Morning, Sam." },
        { local(2026, 3, 4, 12, 0), plan, {}, "Afternoon." },
        { local(2026, 3, 4, 17, 59), plan, {}, "Afternoon." },
        { local(2026, 3, 4, 18, 0), plan, {}, "Evening." },
        { local(2026, 3, 4, 9, 0), coach::FocusFirstPlay {}, {}, "Welcome." },
        { local(2026, 3, 4, 21, 0), coach::FocusFirstPlay {}, {}, "Welcome." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(coachGreetingHeadline(c.name, c.focus, c.at), QString::fromUtf8(c.expected));
    EXPECT_EQ(coachGreetingLine(plan), QStringLiteral("Nothing is on the board this week."));
    EXPECT_EQ(coachGreetingLine(coach::FocusDraftsToPublish { 1, {} }),
        QStringLiteral("One session is drafted and waiting on you."));
    EXPECT_EQ(coachGreetingLine(coach::FocusDraftsToPublish { 3, {} }),
        QStringLiteral("3 sessions are drafted and waiting on you."));
    EXPECT_FALSE(coachGreetingLine(coach::FocusLoading {}));
    EXPECT_EQ(firstNameOf(QStringLiteral("  Sam  Taylor ")), QStringLiteral("Sam"));
    EXPECT_FALSE(firstNameOf(QStringLiteral("   ")));
    EXPECT_FALSE(firstNameOf(std::nullopt));
}

TEST(CoachHomeTexts, SessionWordsMetaAndTallies)
{
    ScheduledSession tonight = session("t", 0, 3);
    tonight.start = local(2026, 3, 4, 21, 30);
    EXPECT_EQ(sessionEyebrow(tonight, kNow), QStringLiteral("TONIGHT · 21:30"));
    // Tomorrow goes by calendar date, not by 24 hours: 09:00 the next day is only 21 hours after
    // kNow.
    tonight.start = local(2026, 3, 5, 9, 0);
    EXPECT_EQ(sessionEyebrow(tonight, kNow), QStringLiteral("TOMORROW · 09:00"));
    tonight.start = local(2026, 3, 6, 10, 0);
    EXPECT_TRUE(sessionEyebrow(tonight, kNow).endsWith(QStringLiteral(" · 10:00")));
    EXPECT_EQ(sessionEyebrow(tonight, kNow), sessionEyebrow(tonight, kNow).toUpper());

    EXPECT_EQ(sessionMetaText(session("m", 0, 1)), QStringLiteral("Just yours · 1 strategy"));
    ScheduledSession team = session("m", 0, 3, false, PlanSource::team);
    team.minutes = 45;
    EXPECT_EQ(sessionMetaText(team), QStringLiteral("Your squad · 3 strategies · 45 min"));

    // With nobody finished, the ready count of 1 is left out of the text.
    EXPECT_EQ(tallyText({ 0, 3 }, 1), QStringLiteral("Nobody has finished it yet"));
    EXPECT_EQ(tallyText({ 2, 3 }, std::nullopt), QStringLiteral("2 of 3 finished it"));
    EXPECT_EQ(tallyText({ 2, 3 }, 1), QStringLiteral("2 of 3 finished it · 1 ready"));

    EXPECT_TRUE(sessionTitleInline(QString(28, u'x')));
    EXPECT_FALSE(sessionTitleInline(QString(29, u'x')));
}

TEST(CoachHomeTexts, DraftTitlesFallBackToTheCount)
{
    const DateTime thursday = local(2026, 3, 5, 18);
    const DateTime tuesday = local(2026, 3, 10, 18);
    const DateTime friday = local(2026, 3, 13, 18);
    // Weekday names appear when there is a day for each draft counted, as with one of one or two
    // of two. Three drafts with one known day, or one draft with none, fall back to the number.
    EXPECT_EQ(draftsTitle(1, { thursday }), QStringLiteral("Thursday is ready"));
    EXPECT_EQ(draftsTitle(2, { tuesday, friday }), QStringLiteral("Tuesday and Friday are ready"));
    // A draft that started two hours ago has no future day.
    EXPECT_EQ(draftsTitle(1, {}), QStringLiteral("1 session is ready"));
    EXPECT_EQ(draftsTitle(3, { thursday }), QStringLiteral("3 sessions are ready"));
    // Only future qualifies: past has already started and the third session is no draft.
    const ScheduledSession past = session("p", -2 * kHour, 1, true);
    const ScheduledSession future = session("f", 2 * kHour, 1, true);
    EXPECT_EQ(futureDraftDays({ past, future, session("n", 3 * kHour, 1) }, kNow),
        std::vector<DateTime> { future.start });
}

TEST(HomeTexts, PlayAges)
{
    const DateTime now = local(2026, 4, 20, 12);
    const struct {
        int64_t ago;
        const char* expected;
    } cases[] = {
        { 59 * kMinute, "59m ago" },
        { 60 * kMinute, "1h ago" },
        { 23 * kHour + 59 * kMinute, "23h ago" },
        { 6 * 24 * kHour, "6d ago" },
        // Stamped by a device whose clock runs ahead: never a negative age.
        { -5 * kMinute, "0m ago" },
        { -3 * 24 * kHour, "0m ago" },
    };
    // The offset is subtracted, so a negative ago puts the stamp after now. Ages are cut down, not
    // rounded: 23 h 59 min reads 23h. At 46 days back the text gives a date instead.
    for (const auto& c : cases)
        EXPECT_EQ(playAgeText(now.addMicroseconds(-c.ago), now), QString::fromLatin1(c.expected));
    EXPECT_EQ(playAgeText(local(2026, 3, 5, 10), now), QStringLiteral("Mar 5"));
}

TEST(HomeRules, LessonOfferAndPaths)
{
    EXPECT_EQ(coachLessonOffer(true, false, QStringLiteral("create_first")),
        (LessonOffer { QStringLiteral("create_first"), true }));
    EXPECT_EQ(coachLessonOffer(false, std::nullopt, QStringLiteral("create_first")),
        (LessonOffer { QStringLiteral("create_first"), false }));
    EXPECT_EQ(coachLessonOffer(true, false, QStringLiteral("editor_workspace")),
        (LessonOffer { QStringLiteral("editor_workspace"), false }));
    // No offer is made when the second argument is true or when there is no lesson id.
    EXPECT_FALSE(coachLessonOffer(true, true, QStringLiteral("create_first")));
    EXPECT_FALSE(coachLessonOffer(true, false, std::nullopt));

    // The day is kept but 09:00 becomes 18:00, and the colons are escaped as %3A because the date
    // travels in a query.
    EXPECT_EQ(planOnPath(false, local(2026, 3, 5, 9)),
        QStringLiteral("/planner/edit?date=2026-03-05T18%3A00%3A00.000"));
    EXPECT_EQ(planOnPath(true, std::nullopt), QStringLiteral("/training-plans/edit"));
    ScheduledSession team = session("a b", 0, 1, false, PlanSource::team);
    EXPECT_EQ(sessionPath(team), QStringLiteral("/training-plans/a%20b"));
    EXPECT_EQ(sessionEditPath(session("x", 0, 0)), QStringLiteral("/planner/edit?id=x"));
    // An id cannot add route parameters.
    EXPECT_EQ(
        sessionEditPath(session("x&y=1", 0, 0)), QStringLiteral("/planner/edit?id=x%26y%3D1"));
}

} // namespace
} // namespace velmora
