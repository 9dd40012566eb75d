#include "data/services/team/team_member_rules.h"

#include "data/models/team/team_analytics_models.h"
#include "data/services/team/team_analytics_rules.h"

#include "i18n/locale_settings.h"

#include "core/async/microtask_queue.h"
#include "core/async/task.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

constexpr int64_t kHour = int64_t(3600) * 1000 * 1000;

class TeamMemberRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto setting = i18n::LocaleSettings::instance().setLocale(i18n::AppLocale::en);
        for (int i = 0; i < 1000 && !setting.isReady(); ++i)
            drainMicrotasks();
    }
    static const DateTime& now()
    {
        static const DateTime at = DateTime::parse(u"2026-05-04T10:00:00.000Z");
        return at;
    }
    static TeamMember member(const char* userId, TeamRole role,
        std::optional<QString> name = std::nullopt,
        TeamMemberStatus status = TeamMemberStatus::active,
        std::optional<DateTime> joined = std::nullopt)
    {
        TeamMember::Fields fields;
        fields.teamId = QStringLiteral("t1");
        fields.userId = QString::fromLatin1(userId);
        fields.role = role;
        fields.status = status;
        fields.displayName = std::move(name);
        fields.joinedAt = std::move(joined);
        return TeamMember(fields);
    }
    static QStringList idsOf(const std::vector<TeamMember>& members)
    {
        QStringList ids;
        for (const TeamMember& m : members)
            ids.append(m.userId());
        return ids;
    }
};

TEST_F(TeamMemberRulesTest, LabelsAndJoinTexts)
{
    const auto joined = [](int64_t hoursAgo) { return now().addMicroseconds(-hoursAgo * kHour); };
    const struct {
        TeamMember member;
        bool self;
        const char* label;
        const char* status;
    } cases[] = {
        { member("0123456789abcdef", TeamRole::player, std::nullopt, TeamMemberStatus::active,
              joined(23)),
            false, "Member 01234567", "Joined today" },
        { member("abc123", TeamRole::coach, std::nullopt, TeamMemberStatus::active, joined(47)),
            false, "Member abc123", "Joined yesterday" },
        { member("u1", TeamRole::player, QStringLiteral("Ann <b>"), TeamMemberStatus::active,
              joined(72)),
            false, "Ann <b>", "Joined 3 days ago" },
        { member("u1", TeamRole::owner, QStringLiteral("Ann"), TeamMemberStatus::active, joined(0)),
            true, "You", "Joined today" },
        { member("u2", TeamRole::player, QStringLiteral("Bo"), TeamMemberStatus::invited), false,
            "Bo", "invited" },
        // A clock behind the server's: never a negative count.
        { member(
              "u3", TeamRole::player, QStringLiteral("Cy"), TeamMemberStatus::active, joined(-30)),
            false, "Cy", "Joined today" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(memberCardLabel(c.member, c.self), QString::fromUtf8(c.label));
        EXPECT_EQ(memberStatusText(c.member, now()), QString::fromUtf8(c.status));
    }
    EXPECT_EQ(memberDialogLabel(member("u1", TeamRole::owner, QStringLiteral("Ann"))),
        QStringLiteral("Ann"));
}

// Who may do what to whom, as one table: the viewer's role across the card it looks at.
TEST_F(TeamMemberRulesTest, TheRightsOfEachViewerOnEachCard)
{
    const struct {
        const char* name;
        TeamRole viewer;
        TeamRole member;
        bool self;
        bool positions;
        const char* actions;
    } cases[] = {
        { "owner on a coach", TeamRole::owner, TeamRole::coach, false, false,
            "demote make_owner remove" },
        { "owner on a player", TeamRole::owner, TeamRole::player, false, true,
            "promote assign_positions make_owner remove" },
        { "owner on own card", TeamRole::owner, TeamRole::owner, true, true, "assign_positions" },
        { "owner on own card, no catalogue", TeamRole::owner, TeamRole::owner, true, false, "" },
        { "coach on the owner", TeamRole::coach, TeamRole::owner, false, true, "assign_positions" },
        { "coach on another coach", TeamRole::coach, TeamRole::coach, false, false, "" },
        { "coach on another coach, positions", TeamRole::coach, TeamRole::coach, false, true,
            "assign_positions" },
        { "coach on a player", TeamRole::coach, TeamRole::player, false, true,
            "assign_positions remove" },
        { "coach on own card", TeamRole::coach, TeamRole::coach, true, true, "assign_positions" },
        { "player on the owner", TeamRole::player, TeamRole::owner, false, true, "" },
        { "player on a player", TeamRole::player, TeamRole::player, false, true, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool viewerIsOwner = c.viewer == TeamRole::owner;
        const MemberCardRights rights { .mayManage = c.viewer != TeamRole::player,
            .viewerIsOwner = viewerIsOwner,
            .isSelf = c.self,
            .canTransfer = viewerIsOwner && !c.self,
            .canAssignPositions = c.positions && c.viewer != TeamRole::player };
        QStringList got;
        for (const QString& id : memberCardActions(member("m", c.member), rights))
            got.append(id);
        EXPECT_EQ(got.join(QLatin1Char(' ')), QString::fromLatin1(c.actions));
    }
}

TEST_F(TeamMemberRulesTest, SortingFilteringAndWhoMayTakeTheTeam)
{
    const std::vector<TeamMember> list { member("p1", TeamRole::player, QStringLiteral("Zed")),
        member("c1", TeamRole::coach, QStringLiteral("Mia")),
        member("o1", TeamRole::owner, QStringLiteral("Ann")),
        member("p2", TeamRole::player, std::nullopt),
        member("c2", TeamRole::coach, QStringLiteral("mike"), TeamMemberStatus::invited),
        member("p3", TeamRole::player, QStringLiteral("MIKA"), TeamMemberStatus::suspended) };
    const std::vector<TeamMember> sorted = sortedByRole(list);
    // List order kept within one role.
    EXPECT_EQ(idsOf(sorted), QStringList({ "o1", "c1", "c2", "p1", "p2", "p3" }));
    EXPECT_EQ(idsOf(visibleMembers(sorted, TeamRole::coach, {})), QStringList({ "c1", "c2" }))
        << "the coach chip hides the owner too";
    EXPECT_EQ(idsOf(visibleMembers(sorted, std::nullopt, QStringLiteral("MI"))),
        QStringList({ "c1", "c2", "p3" }));
    EXPECT_EQ(
        idsOf(visibleMembers(sorted, std::nullopt, QStringLiteral("p2"))), QStringList({ "p2" }))
        << "a member without a name is found by id";
    EXPECT_EQ(idsOf(visibleMembers(sorted, TeamRole::player, QStringLiteral("mi"))),
        QStringList({ "p3" }));
    EXPECT_EQ(
        idsOf(transferCandidates(sorted, QStringLiteral("o1"))), QStringList({ "c1", "p1", "p2" }));
    EXPECT_TRUE(transferCandidates(
        sortedByRole({ member("o1", TeamRole::owner),
            member("c2", TeamRole::coach, std::nullopt, TeamMemberStatus::invited) }),
        QStringLiteral("o1"))
                    .empty());
}

} // namespace
} // namespace velmora::testing

namespace velmora::testing {
namespace {

class TeamAnalyticsRulesTest : public TeamMemberRulesTest { };

TEST_F(TeamAnalyticsRulesTest, FiguresAsTheyAreShown)
{
    const auto analytics = [](int64_t views, int64_t completed) {
        StrategyAnalytics::Fields fields;
        fields.strategyId = QStringLiteral("0123456789");
        fields.totalViews = views;
        fields.completedCount = completed;
        return StrategyAnalytics(fields);
    };
    EXPECT_EQ(completionPercent(analytics(0, 0)), 0) << "no views is 0, not an error";
    EXPECT_EQ(completionPercent(analytics(5, 0)), 0);
    EXPECT_EQ(completionPercent(analytics(8, 1)), 13) << "12.5 rounds away from zero";
    EXPECT_EQ(completionPercent(analytics(3, 2)), 67);
    EXPECT_EQ(averageCompletionText(66.5), QStringLiteral("67%"));
    EXPECT_EQ(averageCompletionText(66.4), QStringLiteral("66%"));
    EXPECT_TRUE(hasLowReach(3, 7));
    EXPECT_FALSE(hasLowReach(4, 8));
    EXPECT_FALSE(hasLowReach(0, 0)) << "no active players: never low";
    EXPECT_EQ(weekTotal({ 1, 0, 2, 0, 0, 0, 3 }), 6);
    EXPECT_EQ(
        strategyFallbackName(QStringLiteral("0123456789")), QStringLiteral("Strategy 01234567"));
    EXPECT_EQ(strategyFallbackName(QStringLiteral("ab12")), QStringLiteral("Strategy ab12"));

    const struct {
        double seconds;
        const char* text;
    } times[] = { { 59.5, "1m" }, { 0, "0s" }, { 59.4, "59s" }, { 3599, "59m 59s" },
        { 3600, "60m" }, { 125, "2m 5s" } };
    for (const auto& t : times)
        EXPECT_EQ(watchTimeText(t.seconds), QString::fromLatin1(t.text)) << t.seconds;
}

TEST_F(TeamAnalyticsRulesTest, DaysAgoCountWholeDaysAndOldDatesReadInLocalTime)
{
    const auto ago = [](int64_t hours) { return now().addMicroseconds(-hours * kHour); };
    EXPECT_EQ(relativeDayText(ago(23), now(), false), QStringLiteral("today"));
    EXPECT_EQ(relativeDayText(ago(47), now(), false), QStringLiteral("yesterday"));
    EXPECT_EQ(relativeDayText(ago(72), now(), false), QStringLiteral("3 days ago"));
    EXPECT_EQ(relativeDayText(ago(72), now(), true), QStringLiteral("3d ago"));
    EXPECT_EQ(relativeDayText(ago(-5), now(), false), QStringLiteral("today")) << "clock skew";
    const DateTime old = ago(240);
    const QDate local = QDateTime::fromMSecsSinceEpoch(old.microsecondsSinceEpoch / 1000).date();
    EXPECT_EQ(relativeDayText(old, now(), false),
        QStringLiteral("%1/%2/%3").arg(local.day()).arg(local.month()).arg(local.year()));
    EXPECT_EQ(relativeDayText(old, now(), true),
        QStringLiteral("%1/%2").arg(local.day()).arg(local.month()));
}

} // namespace
} // namespace velmora::testing
