/*
 * Checks the rules behind the team screens: name checks, invitation limits, labels and links, join
 * failures, key rotation, the phases after an owner leaves, and the training agenda. The functions
 * under test take their inputs and the current time as arguments, so most tests are tables of
 * input and expected result. now() and invitation() supply one fixed instant and invitations that
 * expire relative to it. Expected texts are English, so SetUp() has to finish switching the
 * language before a test compares them.
 */
#include "data/services/team/team_hub_rules.h"
#include "data/services/team/team_invite_service.h"

#include "core/errors/business_exceptions.h"
#include "core/platform_errors.h"
#include "i18n/locale_settings.h"

#include "core/async/microtask_queue.h"
#include "core/async/task.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// One hour in microseconds. The cast comes first because 3600 * 1000 * 1000 is 3.6 billion, more
// than a 32-bit int holds.
constexpr int64_t kHour = int64_t(3600) * 1000 * 1000;

class TeamHubRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The switch completes through the microtask queue, so starting it is not enough; the loop
        // below runs the queue until the result is ready.
        auto setting = i18n::LocaleSettings::instance().setLocale(i18n::AppLocale::en);
        // The limit of 1000 rounds keeps a switch that never completes from hanging the run.
        for (int i = 0; i < 1000 && !setting.isReady(); ++i)
            drainMicrotasks();
    }

    // One constant instant, so limits can be tested to the microsecond without the real clock
    // moving in between.
    static const DateTime& now()
    {
        static const DateTime at = DateTime::parse(u"2026-05-04T10:00:00.000Z");
        return at;
    }
    // The expiry is an offset from now(): 0 expires at that very instant and a negative value is
    // already past. By default the invitation has one use, not yet taken.
    static TeamInvitation invitation(QString id, int64_t expiresInMicros, int64_t used = 0,
        int64_t max = 1, bool revoked = false)
    {
        TeamInvitation::Fields fields;
        fields.id = std::move(id);
        fields.teamId = QStringLiteral("team-1");
        fields.maxUses = max;
        fields.currentUses = used;
        fields.expiresAt = now().addMicroseconds(expiresInMicros);
        if (revoked)
            fields.revokedAt = now();
        return TeamInvitation(fields);
    }
};

TEST_F(TeamHubRulesTest, TeamNamesAreCheckedOnceTrimmed)
{
    // No problem is reported as nullopt. The third name holds a no-break space and a byte order
    // mark, which count as blank too. "  A  " is five characters long but is measured as one, and
    // " AB " passes with exactly two. Markup is not rejected by this check.
    const struct {
        QString name;
        std::optional<QString> problem;
    } rows[] = {
        { QString(), QStringLiteral("Please enter a team name") },
        { QStringLiteral("   \t "), QStringLiteral("Please enter a team name") },
        { QStringLiteral("\u00a0\ufeff"), QStringLiteral("Please enter a team name") },
        { QStringLiteral("  A  "), QStringLiteral("Team name must be at least 2 characters") },
        { QStringLiteral(" AB "), std::nullopt },
        { QStringLiteral("<b>Hawks</b>"), std::nullopt },
    };
    for (const auto& row : rows)
        EXPECT_EQ(teamNameProblem(row.name), row.problem) << row.name.toStdString();
}

TEST_F(TeamHubRulesTest, TheUseStepperWalksItsFourChoicesAndStopsAtBothEnds)
{
    // The choices are 1, 5, 10 and 30. A result of nullopt means there is no step in that
    // direction, so the walk does not wrap from 30 back to 1.
    const struct {
        int64_t current;
        int delta;
        std::optional<int64_t> next;
    } rows[] = {
        { 1, -1, std::nullopt },
        { 1, 1, 5 },
        { 5, 1, 10 },
        { 10, 1, 30 },
        { 30, 1, std::nullopt },
        { 30, -1, 10 },
        // A limit outside the choices steps from before the first.
        { 7, 1, 1 },
        { 7, -1, std::nullopt },
    };
    for (const auto& row : rows)
        EXPECT_EQ(steppedInviteUses(row.current, row.delta), row.next)
            << row.current << " " << row.delta;
    // One use takes the singular; the count decides the wording.
    EXPECT_EQ(inviteUsesLabel(1), QStringLiteral("1 use"));
    EXPECT_EQ(inviteUsesLabel(30), QStringLiteral("30 uses"));
}

TEST_F(TeamHubRulesTest, TheExpiryLabelTruncatesToWholeDaysThenHours)
{
    // Each limit is tried from both sides. One millisecond short of 7 days is 6 whole days,
    // exactly 24 hours is 1 day, and one microsecond less falls to 23 hours. Below a full hour
    // there is no number left to show, and an invitation 30 hours past its end gets the same text.
    const struct {
        int64_t left;
        const char* label;
    } rows[] = {
        { 7 * 24 * kHour - 1000, "6d left" },
        { 24 * kHour, "1d left" },
        { 24 * kHour - 1, "23h left" },
        { kHour, "1h left" },
        { kHour - 1, "Expiring soon" },
        { 0, "Expiring soon" },
        { -30 * kHour, "Expiring soon" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(inviteExpiryLabel(invitation(QStringLiteral("i"), row.left), now()),
            QString::fromUtf8(row.label))
            << row.left;
}

TEST_F(TeamHubRulesTest, TheShareTextNamesTheTeamOnlyWhenItHasAName)
{
    const QString link = QStringLiteral("https://velmora.app/join?t=1#k");
    // The name is trimmed before it is quoted, and the link is appended unchanged at the end.
    EXPECT_EQ(inviteShareText(QStringLiteral("  Hawks U18 "), link),
        QStringLiteral("Join \"Hawks U18\" on Velmora — tap the link to accept the invitation: ")
            + link);
    // A name of blanks is treated like no name, so the text never shows an empty pair of quotes.
    for (const std::optional<QString>& none :
        { std::optional<QString>(), std::optional<QString>(QStringLiteral("  ")) })
        EXPECT_EQ(inviteShareText(none, link),
            QStringLiteral(
                "You've been invited to join a team on Velmora — tap the link to accept: ")
                + link);
}

TEST_F(TeamHubRulesTest, TheLinkCardFollowsTheLiveList)
{
    const TeamInvitation shown = invitation(QStringLiteral("a"), 24 * kHour, 0, 1);
    const std::vector<TeamInvitation> fresh { shown };
    // Same id as the shown invitation, but its single use is taken. The list's copy has to win
    // over the one the card was opened with.
    const std::vector<TeamInvitation> usedUp { invitation(QStringLiteral("a"), 24 * kHour, 1, 1) };
    // The same id twice with different counts, which makes it visible which of the two entries is
    // picked.
    const std::vector<TeamInvitation> twice { invitation(QStringLiteral("a"), 24 * kHour, 0, 5),
        invitation(QStringLiteral("a"), 24 * kHour, 3, 5) };
    const std::vector<TeamInvitation> others { invitation(QStringLiteral("b"), 24 * kHour) };
    const std::vector<TeamInvitation> empty;

    EXPECT_EQ(shownInvitationNow(std::nullopt, &fresh, now()), std::nullopt);
    // A null list means nothing is known yet, so the card stays. An empty list, tested below, is a
    // loaded answer that no longer contains the invitation, so the card goes.
    EXPECT_EQ(shownInvitationNow(shown, nullptr, now()), shown) << "list not loaded yet";
    EXPECT_EQ(shownInvitationNow(shown, &fresh, now()), shown);
    EXPECT_EQ(shownInvitationNow(shown, &usedUp, now()), std::nullopt) << "its one use is taken";
    EXPECT_EQ(shownInvitationNow(shown, &others, now()), std::nullopt) << "revoked elsewhere";
    EXPECT_EQ(shownInvitationNow(shown, &empty, now()), std::nullopt);
    // 3 of 5 uses still leaves the invitation open, so an entry is returned and its count tells
    // that it is the second one.
    EXPECT_EQ(shownInvitationNow(shown, &twice, now())->currentUses(), 3) << "the last match";
    // The invitation lasts 24 hours and is looked at after 25. Expiry is checked even while the
    // list is missing, so the card cannot outlive its link.
    EXPECT_EQ(shownInvitationNow(shown, nullptr, now().addMicroseconds(25 * kHour)), std::nullopt)
        << "found expired at a rebuild";
}

TEST_F(TeamHubRulesTest, RefusedJoinsAreClassifiedByTheirPrintedTextInOrder)
{
    // The generic parameter keeps each error's concrete type when it is stored; a common base type
    // would slice it.
    const auto thrown = [](auto error) { return std::make_exception_ptr(error); };
    // The rows also fix the order of the checks. "already a member; max_uses" matches two texts
    // and must come out as alreadyMember. The type does not decide alone: a plain StateError
    // saying "link expired" counts as expired.
    const struct {
        std::exception_ptr failure;
        JoinRefusal refusal;
        QString message;
    } rows[] = {
        // A refused invitation reads "expired" whatever the service found.
        { thrown(TeamInviteExpiredException(QString::fromLatin1(kInviteInvalidMessage))),
            JoinRefusal::expired,
            QStringLiteral("This invite link has expired. Ask your coach for a new one.") },
        { thrown(TeamInviteExpiredException(QString::fromLatin1(kInviteRotatedMessage))),
            JoinRefusal::expired,
            QStringLiteral("This invite link has expired. Ask your coach for a new one.") },
        // Case-sensitive: "Expired" is not "expired".
        { thrown(TeamAccessDeniedException(
              QStringLiteral("Invite Expired"), { .code = QStringLiteral("TEAM_ACCESS_DENIED") })),
            JoinRefusal::other, QStringLiteral("Failed to join team: Invite Expired") },
        { thrown(StateError(QStringLiteral("link expired"))), JoinRefusal::expired,
            QStringLiteral("This invite link has expired. Ask your coach for a new one.") },
        { thrown(TeamAccessDeniedException(QStringLiteral("already a member; max_uses"))),
            JoinRefusal::alreadyMember, QStringLiteral("You are already a member of this team.") },
        { thrown(TeamAccessDeniedException(QStringLiteral("Failed to join team: max_uses reached"),
              { .code = QStringLiteral("TEAM_ACCESS_DENIED") })),
            JoinRefusal::maxUses,
            QStringLiteral("This invite link has reached its maximum number of uses.") },
        { thrown(TeamAccessDeniedException(
              QStringLiteral("<b>nope</b>"), { .code = QStringLiteral("TEAM_ACCESS_DENIED") })),
            JoinRefusal::other, QStringLiteral("Failed to join team: <b>nope</b>") },
    };
    for (const auto& row : rows) {
        const JoinRefusalText got = classifyJoinFailure(row.failure);
        // The stream names the expected message, since the loop itself does not say which row
        // failed.
        EXPECT_EQ(got.refusal, row.refusal) << row.message.toStdString();
        EXPECT_EQ(got.message, row.message);
    }
}

TEST_F(TeamHubRulesTest, OnlyJoinLinksWithATeamAndATokenArePasted)
{
    // Ends in "=", so the comparison below also shows that the token's padding survives parsing.
    const QString token = QStringLiteral("q1w2e3r4t5y6u7i8o9p0a1s2d3f4g5h6j7k8l9z0x1c=");
    // The spaces in front and the newline behind stand for a careless paste and must not end up in
    // the team id or the token. The team comes from the t parameter, the token from the part after
    // "#".
    const std::optional<PastedInvite> app = parseInviteLink(
        QStringLiteral("  velmora://join?t=team-7#") + token + QStringLiteral("\n"));
    ASSERT_TRUE(app);
    EXPECT_EQ(app->teamId, QStringLiteral("team-7"));
    EXPECT_EQ(app->token, token);
    // Apart from the empty and the plain text, each refused link lacks one thing: the token, the
    // team, or the join address. The last has a token but is a link of another kind.
    for (const QString& refused : { QString(), QStringLiteral("hello"),
             QStringLiteral("velmora://join?t=team-7"), QStringLiteral("velmora://join#") + token,
             QStringLiteral("velmora://open?s=abc#") + token }) {
        EXPECT_FALSE(parseInviteLink(refused)) << refused.toStdString();
    }
}

TEST_F(TeamHubRulesTest, KeysCountAsRotatedOnlyOnTheSameTeamGoingUp)
{
    // Returns an optional, because keysRotated() compares a previous and a current team and either
    // may be absent.
    const auto team = [](const char* id, int64_t version) {
        Team::Fields fields;
        fields.id = QString::fromLatin1(id);
        fields.gskVersion = version;
        return std::optional<Team>(Team(fields));
    };
    EXPECT_TRUE(keysRotated(team("a", 3), team("a", 4)));
    EXPECT_FALSE(keysRotated(team("a", 4), team("a", 4)));
    // A lower version on the same team is not a rotation; a plain test for inequality would get
    // this wrong.
    EXPECT_FALSE(keysRotated(team("a", 4), team("a", 3)));
    // The version rises from 3 to 4, but on a different team: switching teams says nothing about
    // keys.
    EXPECT_FALSE(keysRotated(team("a", 3), team("b", 4)));
    // A team appearing for the first time has no earlier version to compare with.
    EXPECT_FALSE(keysRotated(std::nullopt, team("a", 4)));
    EXPECT_FALSE(keysRotated(team("a", 3), std::nullopt));
}

TEST_F(TeamHubRulesTest, AnOwnerlessTeamIsOpenFor30DaysThenReadOnlyUntil90)
{
    constexpr int64_t day = 24 * kHour;
    // Owner and ownerless date are set independently, so the tests can build a team that has both
    // or neither.
    const auto team = [](TeamStatus status, bool owner, std::optional<int64_t> ownerlessDaysAgo) {
        Team::Fields fields;
        fields.id = QStringLiteral("t");
        fields.status = status;
        if (owner)
            fields.ownerId = QStringLiteral("owner");
        if (ownerlessDaysAgo)
            fields.ownerlessSince = now().addMicroseconds(-*ownerlessDaysAgo * day);
        return Team(fields);
    };
    // Formats the date in local time with the pattern expected in the texts, so the comparison
    // follows the machine's zone instead of a fixed day.
    const auto shown = [](const DateTime& at) {
        return QLocale(QStringLiteral("en"))
            .toString(
                QDateTime::fromMSecsSinceEpoch(at.millisecondsSinceEpoch()).toLocalTime().date(),
                QStringLiteral("MMM d, yyyy"));
    };

    // 29 days without an owner: the lock at day 30 is 1 day ahead and the purge at day 90 is 61
    // days ahead. Until the lock, the team stays writable even though its status is archived.
    const Team open = team(TeamStatus::archived, false, 29);
    EXPECT_EQ(TeamSunset::phaseOf(open, now()), TeamSunsetPhase::open);
    EXPECT_EQ(TeamSunset::lockDate(open), now().addMicroseconds(day));
    EXPECT_EQ(TeamSunset::purgeDate(open), now().addMicroseconds(61 * day));
    EXPECT_TRUE(TeamSunset::canWrite(open, now()));
    const OwnerLeftTexts openTexts = ownerLeftTexts(open, now());
    EXPECT_EQ(openTexts.title, QStringLiteral("The owner left"));
    EXPECT_FALSE(openTexts.locked);
    EXPECT_TRUE(openTexts.body.contains(shown(now().addMicroseconds(day))));
    EXPECT_TRUE(openTexts.body.contains(shown(now().addMicroseconds(61 * day))));

    // One day past the lock. The purge date does not shift: 90 - 31 leaves 59 days, the date the
    // text must contain.
    const Team locked = team(TeamStatus::archived, false, 31);
    EXPECT_EQ(TeamSunset::phaseOf(locked, now()), TeamSunsetPhase::locked);
    EXPECT_FALSE(TeamSunset::canWrite(locked, now()));
    const OwnerLeftTexts lockedTexts = ownerLeftTexts(locked, now());
    EXPECT_EQ(lockedTexts.title, QStringLiteral("This team is read-only"));
    EXPECT_TRUE(lockedTexts.locked);
    EXPECT_TRUE(lockedTexts.body.contains(shown(now().addMicroseconds(59 * day))));

    // At the lock instant itself the team is read-only.
    EXPECT_EQ(
        TeamSunset::phaseOf(team(TeamStatus::archived, false, 30), now()), TeamSunsetPhase::locked);

    // Neither team has a lock date: the first has no ownerless date, the second has one from 10
    // days ago but also an owner. The text must then do without dates.
    for (const Team& undated :
        { team(TeamStatus::archived, false, std::nullopt), team(TeamStatus::archived, true, 10) }) {
        EXPECT_EQ(TeamSunset::lockDate(undated), std::nullopt);
        const OwnerLeftTexts texts = ownerLeftTexts(undated, now());
        EXPECT_EQ(texts.title, QStringLiteral("The owner left"));
        EXPECT_TRUE(texts.body.startsWith(QStringLiteral("The owner of this team deleted")));
    }
    // 40 days would mean locked, but a present owner takes the team out of the phases altogether.
    EXPECT_EQ(
        TeamSunset::phaseOf(team(TeamStatus::archived, true, 40), now()), TeamSunsetPhase::none);
    EXPECT_TRUE(TeamSunset::canWrite(team(TeamStatus::active, true, std::nullopt), now()));
    // Having an owner is not enough to write; a suspended team is refused whatever its sunset
    // dates say.
    EXPECT_FALSE(TeamSunset::canWrite(team(TeamStatus::suspended, true, std::nullopt), now()));
}

TEST_F(TeamHubRulesTest, TheAgendaHoldsTheWeekAheadThenThreeLaterSessions)
{
    // Local times: a Monday at 01:00.
    const auto at = [](int dayOffset, int hour, int minute) {
        const QDateTime local(QDate(2026, 5, 4).addDays(dayOffset), QTime(hour, minute));
        return DateTime::fromMillisecondsSinceEpoch(local.toMSecsSinceEpoch());
    };
    // The very early hour matters: a session that began 5 hours ago lies on the day before, which
    // the "Today" label below relies on.
    const DateTime now = at(0, 1, 0);
    // Numbers the plans as they are made. A braced list is evaluated from left to right, so p1 to
    // p10 follow the order in which they are written; inserting one shifts the ids after it.
    int made = 0;
    const auto plan = [&made](std::optional<DateTime> when,
                          TrainingPlanStatus status = TrainingPlanStatus::published) {
        TrainingPlan::Fields fields;
        fields.id = QStringLiteral("p%1").arg(++made);
        fields.status = status;
        fields.scheduledAt = when;
        return TrainingPlan(fields);
    };
    const auto ids = [](const std::vector<TrainingPlan>& plans) {
        QStringList out;
        for (const TrainingPlan& p : plans)
            out.append(p.id());
        return out.join(QLatin1Char(','));
    };

    // The list is deliberately out of time order and mixes in plans that must be left out: one
    // long begun, a draft, one without a date and an archived one.
    const std::vector<TrainingPlan> plans {
        plan(at(0, 1, 0).addMilliseconds(-5 * 3600 * 1000)), // p1: began 5 h ago
        plan(at(0, 1, 0).addMilliseconds(-7 * 3600 * 1000)), // p2: gone
        plan(at(6, 23, 59)), // p3: last minute of the week
        plan(at(7, 0, 0)), // p4: first of "later"
        plan(at(9, 10, 0)), plan(at(8, 10, 0)), plan(at(10, 10, 0)), // p5..p7
        plan(at(1, 18, 0), TrainingPlanStatus::draft), // p8
        plan(std::nullopt), // p9: not scheduled
        plan(at(2, 18, 0), TrainingPlanStatus::archived), // p10
    };
    const TeamAgenda coach = TeamAgenda::of(plans, true, now);
    // A session that began 5 hours ago is still shown and one from 7 hours ago is not. At the
    // other end, day 6 at 23:59 belongs to the week and day 7 at 00:00 does not, so the week is
    // cut by calendar day and not at 01:00.
    EXPECT_EQ(ids(coach.soon), QStringLiteral("p1,p3"));
    // Sorted by time, not by list order: p6 is on day 8 and p5 on day 9. p7 on day 10 is the
    // fourth and falls away.
    EXPECT_EQ(ids(coach.later), QStringLiteral("p4,p6,p5"));
    // Counts p1 and p3 to p7. The cut to three later sessions does not lower it, so p7 is included
    // though it is not listed.
    EXPECT_EQ(coach.upcomingCount, 6);
    EXPECT_EQ(coach.draftCount, 1);
    // With the second argument false the same plans report no drafts.
    EXPECT_EQ(TeamAgenda::of(plans, false, now).draftCount, 0);

    EXPECT_EQ(agendaHowSoon(*plans[0].scheduledAt(), now), QStringLiteral("Today"));
    EXPECT_EQ(agendaHowSoon(at(-1, 23, 30), now), QStringLiteral("Today")) << "never below 0";
    // Counted in calendar days: midnight is 23 hours away and already "Tomorrow".
    EXPECT_EQ(agendaHowSoon(at(1, 0, 0), now), QStringLiteral("Tomorrow"));
    // Almost seven times 24 hours ahead, yet six dates on from today.
    EXPECT_EQ(agendaHowSoon(at(6, 23, 59), now), QStringLiteral("In 6 days"));

    // Nothing this week, five beyond it.
    std::vector<TrainingPlan> beyond;
    // Days 8 to 12, all past the week's end. The three nearest fill the later list, while the
    // count still reports all five.
    for (int day = 8; day < 13; ++day)
        beyond.push_back(plan(at(day, 9, 0)));
    const TeamAgenda empty = TeamAgenda::of(beyond, false, now);
    EXPECT_TRUE(empty.soon.empty());
    EXPECT_EQ(empty.later.size(), 3u);
    EXPECT_EQ(empty.upcomingCount, 5);
}

} // namespace
} // namespace velmora::testing
