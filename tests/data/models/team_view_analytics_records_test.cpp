/*
 * Checks how the team view and analytics records turn into column maps, JSON and text, and how RPC
 * replies are read back into records. A view gives two maps with snake_case keys, one for the
 * insert and one for the update, and a third form with camelCase keys from toJson(). The analytics
 * records start from fromRpc(), which fills gaps with zeros, empty lists or nullopt but throws
 * FormatError on a value of the wrong type. The tests share no state, since each builds its own
 * records.
 */
#include "data/models/team/team_analytics_models.h"
#include "data/models/team/team_view_models.h"

#include "core/platform_errors.h"

#include "model_test_support.h"

namespace velmora {
namespace {

using testing::at;
using testing::expectKeys;
using testing::parse;

// The view leaves totalFrames and both feedback fields unset, so the tests can see how each form
// treats a missing value. viewedAt carries a +02:00 offset, which makes a missing UTC conversion
// show up as a two-hour difference.
TeamStrategyView finishedView()
{
    return TeamStrategyView({ .id = QStringLiteral("v-1"),
        .teamId = QStringLiteral("t-1"),
        .teamStrategyId = QStringLiteral("ts-1"),
        .viewerId = QStringLiteral("u-1"),
        .viewedAt = DateTime::parse(u"2026-03-02T12:00:00+02:00"),
        .viewDurationSeconds = 12,
        .completionStatus = ViewCompletionStatus::needsClarification,
        .framesViewed = 8 });
}

TEST(TeamViewRecordsTest, ColumnsAndJsonForms)
{
    const TeamStrategyView view = finishedView();
    const Json insert = view.toInsertMap();
    expectKeys(insert, { "id", "team_id", "team_strategy_id", "viewer_id", "viewed_at" });
    // 12:00 at +02:00 is 10:00 in UTC, written with three millisecond digits and a Z.
    EXPECT_EQ(insert["viewed_at"], "2026-03-02T10:00:00.000Z") << "converted to UTC";
    const Json update = view.toUpdateMap();
    // No feedback column is listed here because the view has no feedback, while total_frames stays
    // in the map as null. The two kinds of missing value are treated differently.
    expectKeys(
        update, { "view_duration_seconds", "completion_status", "frames_viewed", "total_frames" });
    EXPECT_EQ(update["completion_status"], "needs_clarification");
    EXPECT_TRUE(update["total_frames"].is_null()) << "a missing value is sent as null";

    // The lambda runs at once: it copies the fields of the view, sets the two feedback values and
    // hands the result to the constructor. The original view stays as it was, so the two records
    // can be compared below.
    const TeamStrategyView asked([&] {
        TeamStrategyView::Fields f = view.fields();
        f.feedbackText = QStringLiteral("Who covers?");
        f.feedbackAt = DateTime::parse(u"2026-03-02T12:05:00+02:00");
        return f;
    }());
    EXPECT_EQ(asked.toUpdateMap()["feedback_text"], "Who covers?");
    EXPECT_EQ(asked.toUpdateMap()["feedback_at"], "2026-03-02T10:05:00.000Z");
    EXPECT_NE(asked, view);
    EXPECT_NE(asked.hash(), view.hash());

    // Unlike the update map, toJson() keeps the feedback keys when there is no feedback and writes
    // null for them.
    const Json json = view.toJson();
    expectKeys(json,
        { "id", "teamId", "teamStrategyId", "viewerId", "viewedAt", "viewDurationSeconds",
            "completionStatus", "framesViewed", "totalFrames", "feedbackText", "feedbackAt",
            "isSynced" });
    EXPECT_TRUE(json["feedbackText"].is_null());
    EXPECT_EQ(json["isSynced"], false);
    EXPECT_EQ(enumText(ViewCompletionStatus::needsClarification),
        QStringLiteral("ViewCompletionStatus.needsClarification"));
    EXPECT_EQ(viewCompletionFromWireName(QStringLiteral("needs_clarification")),
        ViewCompletionStatus::needsClarification);
    // Lookup accepts the snake_case wire name and gives nullopt for the camelCase enumerator name,
    // so an unknown name is reported through the return value.
    EXPECT_EQ(viewCompletionFromWireName(QStringLiteral("needsClarification")), std::nullopt);
    EXPECT_TRUE(
        view.toString().startsWith(QStringLiteral("TeamStrategyView(id: v-1, teamId: t-1")));
}

TEST(TeamAnalyticsRecordsTest, OverviewReaderTakesIntegersAndAnyAverage)
{
    // The average arrives as the integer 3 and is read as 3.0. strategies_needing_attention is not
    // in the reply, so its value falls back to 0.
    const TeamOverviewStats stats = TeamOverviewStats::fromRpc(parse(
        R"({"team_id": "t", "total_strategies": 4, "total_views": 9, "unique_viewers": 3,
            "strategies_with_views": 2, "avg_completion_rate": 3})"));
    EXPECT_EQ(stats.totalViews(), 9);
    EXPECT_EQ(stats.avgCompletionRate(), 3.0);
    EXPECT_EQ(stats.strategiesNeedingAttention(), 0);
    // A reply without team_id gives the same record as one whose team_id is null: an empty id and
    // zero counts.
    EXPECT_EQ(TeamOverviewStats::fromRpc(parse(R"({"avg_completion_rate": 3.0})")),
        TeamOverviewStats::empty(QString()).copyWith({ .avgCompletionRate = 3.0 }));
    EXPECT_EQ(TeamOverviewStats::fromRpc(parse(R"({"team_id": null, "total_views": null})")),
        TeamOverviewStats::empty(QString()));

    // Counts are stricter than the average: 3.0 is refused for total_views although it is a whole
    // number. Numbers in quotes are refused for both, and the reply itself must be an object.
    const char* failing[] = {
        R"({"total_views": 3.0})",
        R"({"unique_viewers": "3"})",
        R"({"avg_completion_rate": "50"})",
        R"([])",
    };
    for (const char* text : failing) {
        SCOPED_TRACE(text);
        EXPECT_THROW(TeamOverviewStats::fromRpc(parse(text)), FormatError);
    }
}

TEST(TeamAnalyticsRecordsTest, StrategyReaderAndItsEntries)
{
    // The second viewer has nothing but an id, the least an entry may hold. It reads as a view
    // count of 0 and no display name.
    const StrategyAnalytics analytics = StrategyAnalytics::fromRpc(parse(R"({
        "strategy_id": "ts", "total_views": 3, "unique_viewers": 2, "avg_duration_seconds": 3,
        "completed_count": 1, "needs_clarification_count": 1,
        "viewer_breakdown": [
            {"viewer_id": "a", "display_name": "Ana", "view_count": 2,
             "last_viewed": "2026-03-02T10:00:00+00:00", "latest_status": "completed"},
            {"viewer_id": "b"}],
        "clarifications": [
            {"view_id": "v", "viewer_id": "b", "feedback_text": "Why?",
             "feedback_at": "2026-03-02T10:00:00Z", "resolved_at": null}]})"));
    EXPECT_EQ(analytics.avgDurationSeconds(), 3.0);
    ASSERT_EQ(analytics.viewerBreakdown().size(), 2u);
    // The +00:00 suffix and the Z form name the same UTC instant, so the two compare equal.
    EXPECT_EQ(analytics.viewerBreakdown()[0].lastViewed(), at("2026-03-02T10:00:00.000Z"));
    EXPECT_EQ(analytics.viewerBreakdown()[1].viewCount(), 0);
    EXPECT_EQ(analytics.viewerBreakdown()[1].displayName(), std::nullopt);
    ASSERT_EQ(analytics.clarifications().size(), 1u);
    EXPECT_EQ(analytics.clarifications()[0].feedbackText(), QStringLiteral("Why?"));
    EXPECT_EQ(analytics.clarifications()[0].resolvedAt(), std::nullopt);
    EXPECT_EQ(
        StrategyAnalytics::fromRpc(parse(R"({"avg_duration_seconds": 2.5})")).avgDurationSeconds(),
        2.5);
    // A missing list and a null list both read as an empty one, so callers need no separate case
    // for null.
    for (const char* lists : { R"({})", R"({"viewer_breakdown": null, "clarifications": null})" }) {
        const StrategyAnalytics none = StrategyAnalytics::fromRpc(parse(lists));
        EXPECT_TRUE(none.viewerBreakdown().empty());
        EXPECT_TRUE(none.clarifications().empty());
    }

    // One bad entry makes the whole read fail; it is not skipped. A viewer entry needs viewer_id,
    // and a clarification needs both view_id and viewer_id. Optional dates may be absent or null,
    // but text such as "soon" is an error.
    const char* failing[] = {
        R"({"completed_count": 1.0})",
        R"({"viewer_breakdown": [{"display_name": "no id"}]})",
        R"({"viewer_breakdown": [{"viewer_id": 7}]})",
        R"({"viewer_breakdown": [{"viewer_id": "a", "view_count": 2.0}]})",
        R"({"viewer_breakdown": [{"viewer_id": "a", "last_viewed": "yesterday"}]})",
        R"({"viewer_breakdown": ["a"]})",
        R"({"viewer_breakdown": {"viewer_id": "a"}})",
        R"({"clarifications": [{"viewer_id": "b"}]})",
        R"({"clarifications": [{"view_id": "v"}]})",
        R"({"clarifications": [{"view_id": "v", "viewer_id": "b", "resolved_at": "soon"}]})",
    };
    for (const char* text : failing) {
        SCOPED_TRACE(text);
        EXPECT_THROW(StrategyAnalytics::fromRpc(parse(text)), FormatError);
    }
}

TEST(TeamAnalyticsRecordsTest, TextAndJsonForms)
{
    const AnalyticsAlert alert({ .type = AnalyticsAlertType::clarificationNeeded,
        .title = QStringLiteral("Questions"),
        .message = QStringLiteral("3 player(s) flagged this strategy"),
        .strategyId = QStringLiteral("ts"),
        .createdAt = at("2026-03-02T10:00:00.000Z") });
    // JSON holds the bare enumerator name, whereas enumText() puts the type name in front of it.
    EXPECT_EQ(alert.toJson()["type"], "clarificationNeeded");
    EXPECT_TRUE(alert.toJson()["playerId"].is_null());
    EXPECT_EQ(enumText(AnalyticsAlertType::planIncomplete),
        QStringLiteral("AnalyticsAlertType.planIncomplete"));
    // In copyWith() a given nullopt clears the field and an omitted one is kept. Setting playerId
    // and then clearing it must therefore lead back to a record equal to the first.
    EXPECT_EQ(
        alert.copyWith({ .playerId = QStringLiteral("p") }).copyWith({ .playerId = std::nullopt }),
        alert);
    EXPECT_EQ(TeamOverviewStats::empty(QStringLiteral("t")).toString(),
        QStringLiteral("TeamOverviewStats(teamId: t, totalStrategies: 0, totalViews: 0, "
                       "uniqueViewers: 0, strategiesWithViews: 0, avgCompletionRate: 0.0, "
                       "strategiesNeedingAttention: 0)"));
    // The week start has no zone suffix, and the text form below must not gain a Z. The counts 1
    // and 2 at the two ends would reveal a reversed list.
    const WeeklyViewData week({ at("2026-03-02T00:00:00.000"), { 1, 0, 0, 0, 0, 0, 2 } });
    EXPECT_EQ(week.toJson()["dailyCounts"], Json::parse("[1,0,0,0,0,0,2]"));
    EXPECT_EQ(week.toString(),
        QStringLiteral("WeeklyViewData(weekStart: 2026-03-02T00:00:00.000, dailyCounts: [1, 0, "
                       "0, 0, 0, 0, 2])"));
    const StrategyAnalytics empty = StrategyAnalytics::empty(QStringLiteral("ts"));
    expectKeys(empty.toJson(),
        { "strategyId", "totalViews", "uniqueViewers", "avgDurationSeconds", "completedCount",
            "needsClarificationCount", "viewerBreakdown", "clarifications" });
    // The dumped text is compared because the value alone would not tell 0.0 from 0. The average
    // must stay a decimal number in the JSON.
    EXPECT_EQ(empty.toJson()["avgDurationSeconds"].dump(), "0.0");
}

} // namespace
} // namespace velmora
