/*
 * Checks how personal plans are split into shelves, how a plan card is captioned and how far the
 * schedule picker reaches, without opening a window. Plans from the helper go through
 * PlannerShelves::of with a given now, and the ids left on each shelf are compared in order. The
 * moments are written out, so the day of the run plays no part.
 */
#include "presentation/screens/planner/personal_plan_editor_screen.h"
#include "presentation/screens/planner/personal_plan_list_screen.h"
#include "support/iso_time.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::at;

// Only the number of items matters here, so the steps share one strategy id and differ just in
// their order.
PersonalPlan personalPlan(const char* id, std::optional<DateTime> scheduled, DateTime created,
    std::optional<DateTime> updated = {}, std::size_t items = 0)
{
    std::vector<PersonalPlanItem> steps;
    for (std::size_t i = 0; i < items; ++i)
        steps.push_back(
            PersonalPlanItem({ .strategyId = QStringLiteral("s"), .order = int64_t(i) }));
    return PersonalPlan({ .id = QString::fromLatin1(id),
        .items = steps,
        .scheduledAt = scheduled,
        .createdAt = created,
        .updatedAt = updated });
}

std::vector<QString> planIds(const std::vector<PersonalPlan>& plans)
{
    std::vector<QString> out;
    for (const PersonalPlan& p : plans)
        out.push_back(p.id());
    return out;
}

TEST(PlannerShelves, SplitsByNowAndOrdersEachShelf)
{
    const DateTime now = at(u"2025-03-10T12:00:00");
    const DateTime old = at(u"2025-01-01T00:00:00");
    // "at-now" and "sooner" stand one second apart around the boundary. The undated pair shows
    // that an update outranks creation: created in January but touched on 1 March comes before
    // created on 1 February.
    const std::vector<PersonalPlan> plans {
        personalPlan("undated-created-later", {}, at(u"2025-02-01T00:00:00")),
        personalPlan("undated-touched-last", {}, old, at(u"2025-03-01T00:00:00")),
        personalPlan("at-now", now, old),
        personalPlan("soon", at(u"2025-03-11T18:00:00"), old),
        personalPlan("sooner", at(u"2025-03-10T12:00:01"), old),
        personalPlan("long-ago", at(u"2025-02-01T18:00:00"), old),
    };
    const PlannerShelves shelves = PlannerShelves::of(plans, now);
    EXPECT_EQ(planIds(shelves.undated),
        (std::vector<QString> { "undated-touched-last", "undated-created-later" }));
    // Upcoming plans run from the nearest onwards, past ones from the latest backwards.
    EXPECT_EQ(planIds(shelves.upcoming), (std::vector<QString> { "sooner", "soon" }));
    EXPECT_EQ(planIds(shelves.past), (std::vector<QString> { "at-now", "long-ago" }))
        << "a session at this very moment is past";
}

TEST(PlannerShelves, CardSubtitleCountsPlaysOnlyWhenThereAreSome)
{
    const DateTime created = at(u"2025-01-01T00:00:00");
    EXPECT_EQ(PersonalPlanListScreen::cardSubtitle(personalPlan("a", {}, created)), QString());
    EXPECT_EQ(PersonalPlanListScreen::cardSubtitle(personalPlan("b", {}, created, {}, 1)),
        QStringLiteral("1 strategy"));
    EXPECT_EQ(PersonalPlanListScreen::cardSubtitle(personalPlan("c", {}, created, {}, 3)),
        QStringLiteral("3 strategies"));
    EXPECT_EQ(PersonalPlanListScreen::cardSubtitle(
                  personalPlan("d", at(u"2025-03-04T18:00:00"), created, {}, 2)),
        QStringLiteral("Tue, Mar 4, 2025\n2 strategies"));
}

TEST(PlannerShelves, SchedulePickerStaysWithinThirtyDaysBackAndAYearAhead)
{
    const DateTime now = at(u"2025-03-10T18:00:00");
    const auto [first, last] = PersonalPlanEditorScreen::scheduleBounds(now);
    // February 2025 has 28 days, so thirty days before 10 March is 8 February.
    EXPECT_EQ(first, at(u"2025-02-08T18:00:00"));
    EXPECT_EQ(last, at(u"2026-03-10T18:00:00"));
    EXPECT_EQ(clampedScheduleDay(at(u"2024-12-01T09:00:00"), first, last), first);
    EXPECT_EQ(clampedScheduleDay(at(u"2027-01-01T09:00:00"), first, last), last);
    EXPECT_EQ(clampedScheduleDay(now, first, last), now);
}

} // namespace
} // namespace velmora
