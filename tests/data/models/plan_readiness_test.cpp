#include "data/models/team/plan_readiness.h"
#include "data/models/team/team_models.h"

#include "core/json.h"
#include "core/platform_errors.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace velmora {
namespace {

Json rows(const char* text)
{
    return Json::parse(text);
}

TEST(PlanReadinessRows, RowsAreReadByTheirOwnRules)
{
    const ReadinessMap map = readinessFromRows(rows(R"([
        {"user_id": 7, "answered": 5, "ready": true},
        {"user_id": "a", "answered": 4.9, "right": 3, "close": 1,
         "last_answered_at": "2026-03-01T10:00:00Z", "ready": true},
        {"user_id": "b", "ready": "true", "last_answered_at": "yesterday"},
        {"user_id": "c", "answered": 1, "ready": false},
        {"user_id": "c", "answered": 2, "ready": 1}
    ])"));
    ASSERT_EQ(map.size(), 3u) << "a number user id is no user";
    const ReadinessRow* a = map.find(QStringLiteral("a"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->answered, 4);
    EXPECT_EQ(a->right, 3);
    EXPECT_EQ(a->close, 1);
    EXPECT_TRUE(a->ready);
    ASSERT_TRUE(a->lastAnsweredAt);
    const DateTime utc = DateTime::parse(u"2026-03-01T10:00:00Z");
    EXPECT_FALSE(a->lastAnsweredAt->isUtc) << "shown in local time";
    EXPECT_EQ(a->lastAnsweredAt->microsecondsSinceEpoch, utc.microsecondsSinceEpoch);
    const ReadinessRow* b = map.find(QStringLiteral("b"));
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->ready) << "the text true is not ready";
    EXPECT_FALSE(b->lastAnsweredAt);
    EXPECT_EQ(b->answered, 0);
    const ReadinessRow* c = map.find(QStringLiteral("c"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->answered, 2) << "the later row of a user wins";
    EXPECT_FALSE(c->ready) << "only the boolean true is ready";
}

TEST(PlanReadinessRows, RowsThatDoNotReadFailAsAWhole)
{
    for (const char* text : { R"({"user_id": "a"})", R"([1])",
             R"([{"user_id": "a", "answered": "4"}])", R"([{"user_id": "a", "right": [1]}])" }) {
        SCOPED_TRACE(text);
        EXPECT_THROW(readinessFromRows(rows(text)), FormatError);
    }
    EXPECT_TRUE(readinessFromRows(rows("[]")).isEmpty());
}

TEST(PlanReadinessRows, ReadyCountTakesOnlyTheGivenUsers)
{
    const ReadinessMap map = readinessFromRows(rows(R"([
        {"user_id": "a", "ready": true}, {"user_id": "b", "ready": false},
        {"user_id": "c", "ready": true}])"));
    EXPECT_EQ(readyCount(map, QSet<QString> { QStringLiteral("a"), QStringLiteral("b") }), 1);
    EXPECT_EQ(readyCount(map, std::nullopt), 2);
    EXPECT_EQ(readyCount(map, QSet<QString> {}), 0);
}

TEST(PlanReadinessRows, StandingOfAStudyRow)
{
    struct Case {
        const char* row; // null: no row
        StudyStanding standing;
    };
    const Case cases[] = {
        { nullptr, { 0, StudyStage::toStudy, 0 } },
        { R"({"items_completed": 0, "total_items": 4})", { 0, StudyStage::toStudy, 4 } },
        { R"({"items_completed": 3, "total_items": 3})", { 3, StudyStage::toCheck, 3 } },
        { R"({"items_completed": 3, "total_items": 3, "completed_at": "2026-01-01T00:00:00Z"})",
            { 3, StudyStage::finished, 3 } },
        { R"({"items_completed": 1, "total_items": 3, "status": "completed"})",
            { 1, StudyStage::finished, 3 } },
        { R"({"items_completed": 2, "total_items": 0})", { 2, StudyStage::inProgress, 0 } },
        { R"({"items_completed": 2.7, "total_items": 4, "completed_at": null})",
            { 2, StudyStage::inProgress, 4 } },
        { R"({"items_completed": "3", "total_items": 3, "status": "viewed"})",
            { 0, StudyStage::toStudy, 3 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row ? c.row : "no row");
        const Json row = c.row ? rows(c.row) : Json();
        EXPECT_EQ(standingOfRow(c.row ? &row : nullptr), c.standing);
    }
}

TeamMember member(const char* user, TeamRole role, TeamMemberStatus status)
{
    TeamMember::Fields fields;
    fields.userId = QString::fromLatin1(user);
    fields.role = role;
    fields.status = status;
    return TeamMember(fields);
}

TEST(PlanReadinessRows, PlayerLinesListActivePlayersInTheMembersOrder)
{
    const std::vector<TeamMember> members {
        member("coach", TeamRole::coach, TeamMemberStatus::active),
        member("p2", TeamRole::player, TeamMemberStatus::active),
        member("owner", TeamRole::owner, TeamMemberStatus::active),
        member("gone", TeamRole::player, TeamMemberStatus::suspended),
        member("asked", TeamRole::player, TeamMemberStatus::invited),
        member("p1", TeamRole::player, TeamMemberStatus::active),
    };
    const Json study = rows(R"([
        {"user_id": "p1", "items_completed": 1, "total_items": 4},
        {"user_id": 5, "items_completed": 4, "total_items": 4},
        {"user_id": "p1", "items_completed": 4, "total_items": 4, "status": "completed"},
        {"user_id": "coach", "items_completed": 4, "total_items": 4}])");
    const ReadinessMap ready
        = readinessFromRows(rows(R"([{"user_id": "p1", "answered": 4, "right": 3}])"));
    const std::vector<PlayerLine> lines = playerLines(members, ready, study);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].userId, QStringLiteral("p2"));
    EXPECT_EQ(lines[0].standing, (StudyStanding { 0, StudyStage::toStudy, 0 }));
    EXPECT_FALSE(lines[0].readiness);
    EXPECT_EQ(lines[1].userId, QStringLiteral("p1"));
    EXPECT_EQ(lines[1].standing, (StudyStanding { 4, StudyStage::finished, 4 }));
    ASSERT_TRUE(lines[1].readiness);
    EXPECT_EQ(lines[1].readiness->right, 3);

    // Both calls failed: every player from nothing, not studied.
    const std::vector<PlayerLine> bare = playerLines(members, std::nullopt, std::nullopt);
    ASSERT_EQ(bare.size(), 2u);
    for (const PlayerLine& line : bare) {
        EXPECT_EQ(line.standing.stage, StudyStage::toStudy);
        EXPECT_FALSE(line.readiness);
    }
}

} // namespace
} // namespace velmora
