/*
 * Checks how plans are split into upcoming, past and archived lists for a coach or a player, and
 * how one plan reads as a card label. The plans come from one small builder and are judged against
 * a fixed noon, so the results do not depend on the day the tests run. Lists are compared by id,
 * which checks membership and order at once.
 */
#include "presentation/screens/planner/training_plan_list_screen.h"
#include "support/iso_time.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::at;

using Status = TrainingPlanStatus;

// Builds a plan from the few values a test cares about. With the default of zero items it has no
// steps; each step added takes its index as its order.
TrainingPlan plan(const char* id, const char* name, Status status,
    std::optional<DateTime> scheduled, const char16_t* created = u"2025-01-01T00:00:00",
    std::size_t items = 0)
{
    std::vector<TrainingPlanItem> steps;
    for (std::size_t i = 0; i < items; ++i)
        steps.push_back(TrainingPlanItem({ .teamStrategyId = "t", .order = int64_t(i) }));
    return TrainingPlan({ .id = id,
        .teamId = "team",
        .name = name,
        .items = steps,
        .status = status,
        .scheduledAt = scheduled,
        .createdAt = at(created) });
}

QStringList ids(const std::vector<TrainingPlan>& plans)
{
    QStringList out;
    for (const TrainingPlan& p : plans)
        out << p.id();
    return out;
}

const DateTime kSectionsNow = at(u"2025-03-10T12:00:00");

// The upcoming and the past plans stand here in the reverse of the order expected below, so a
// split that merely kept the input order would fail.
const std::vector<TrainingPlan> kPlans {
    plan("draft-soon", "Tuesday Training", Status::draft, at(u"2025-03-11T18:00:00")),
    plan("pub-minute", "Scrums", Status::published, at(u"2025-03-10T12:01:00")),
    plan("pub-past", "Lineouts", Status::published, at(u"2025-03-01T18:00:00")),
    plan("undated-new", "", Status::published, std::nullopt, u"2025-03-05T00:00:00"),
    plan("archived-future", "Old cup", Status::archived, at(u"2025-06-01T18:00:00")),
    plan("archived-old", "Older cup", Status::archived, at(u"2024-06-01T18:00:00")),
};

TEST(TrainingPlanSections, SortsEachSectionAndKeepsArchivedApart)
{
    struct Case {
        const char* name;
        bool coach;
        std::optional<Status> filter;
        QString query;
        QStringList upcoming, past, archived;
    };
    // Upcoming runs soonest first, past and archived latest first. The undated plan belongs to the
    // past ones and comes before pub-past: it was created on 5 March, later than 1 March.
    const Case cases[] = {
        { "coach sees all", true, std::nullopt, "", { "pub-minute", "draft-soon" },
            { "undated-new", "pub-past" }, { "archived-future", "archived-old" } },
        { "players never see drafts", false, std::nullopt, "", { "pub-minute" },
            { "undated-new", "pub-past" }, { "archived-future", "archived-old" } },
        { "a player's draft filter shows nothing", false, Status::draft, "", {}, {}, {} },
        { "search is case-insensitive, any part", true, std::nullopt, "tue", { "draft-soon" }, {},
            {} },
        { "an untitled plan matches no query", true, std::nullopt, "untitled", {}, {}, {} },
        { "published only", true, Status::published, "", { "pub-minute" },
            { "undated-new", "pub-past" }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TrainingPlanSections s
            = TrainingPlanSections::of(kPlans, c.coach, c.filter, c.query, kSectionsNow);
        // This stays false even where all three lists are empty: a filter or query that hides
        // plans is not the same as having none to see.
        EXPECT_FALSE(s.noneVisible);
        EXPECT_EQ(ids(s.upcoming), c.upcoming);
        EXPECT_EQ(ids(s.past), c.past);
        EXPECT_EQ(ids(s.archived), c.archived);
    }
    // A minute on, the plan one minute ahead is past.
    const TrainingPlanSections later
        = TrainingPlanSections::of(kPlans, false, std::nullopt, "", at(u"2025-03-10T12:01:30"));
    // The draft of 11 March is still ahead, but a player does not see it, so nothing is left.
    EXPECT_EQ(ids(later.upcoming), QStringList {});
    EXPECT_EQ(ids(later.past).front(), QStringLiteral("pub-minute"));
}

TEST(TrainingPlanSections, NothingVisibleForAPlayerWhenOnlyDraftsExist)
{
    const std::vector<TrainingPlan> drafts { plan("d", "Draft", Status::draft, std::nullopt) };
    EXPECT_TRUE(
        TrainingPlanSections::of(drafts, false, std::nullopt, "", kSectionsNow).noneVisible);
    EXPECT_FALSE(
        TrainingPlanSections::of(drafts, true, std::nullopt, "", kSectionsNow).noneVisible);
}

TEST(TrainingPlanSections, TheCardReadsAsOneLabel)
{
    EXPECT_EQ(TrainingPlanListScreen::cardLabel(plan("a", "Tuesday Training", Status::draft,
                  at(u"2025-03-11T18:00:00"), u"2025-01-01T00:00:00", 2)),
        QStringLiteral("Tuesday Training, Training, Draft, Tue, Mar 11, 2025, 2 strategies"));
    // A published plan names no status, and one without items gives no count.
    EXPECT_EQ(TrainingPlanListScreen::cardLabel(plan("b", "", Status::published, std::nullopt)),
        QStringLiteral("Untitled Plan, Training, No date set"));
}

} // namespace
} // namespace velmora
