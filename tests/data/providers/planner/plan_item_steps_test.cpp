/*
 * Checks how a training plan item is turned into an editable step and back, and when a team play's
 * views are ready. The edited step is written onto the original item, so whatever the step does
 * not carry has to come from that item.
 */
#include "data/providers/planner/plan_item_steps.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(TrainingPlanItemStep, TheStepEditsNotesMinutesDifficultyAndViewOnly)
{
    const TrainingPlanItem item(TrainingPlanItem::Fields { .teamStrategyId = "press",
        .order = 4,
        .notes = "high line",
        .difficulty = 2,
        .estimatedMinutes = 15,
        .presetId = QString("p1"),
        .uid = "u-1" });
    const PlanStep step = TrainingPlanItemStep::step(item);
    // The item holds only a play id, so the step's title stays empty.
    EXPECT_EQ(step,
        (PlanStep { .title = "",
            .notes = "high line",
            .difficulty = 2,
            .minutes = 15,
            .presetId = QString("p1") }));

    struct Case {
        const char* name;
        PlanStep edited;
        TrainingPlanItem expected;
    };
    // A field left out of copyWith keeps its value, so dropping preset "p1" takes an explicit
    // clear(), while empty notes count as a real edit.
    const Case cases[] = {
        { "minutes and a title that is not kept",
            step.copyWith({ .title = QString("Ignored"), .minutes = 25 }),
            item.copyWith({ .estimatedMinutes = 25 }) },
        { "the default view", step.withPreset(std::nullopt),
            item.copyWith({ .presetId = CopyArg<QString>::clear() }) },
        { "notes and difficulty", step.copyWith({ .notes = QString(""), .difficulty = 5 }),
            item.copyWith({ .notes = QString(""), .difficulty = 5 }) },
    };
    for (const Case& c : cases) {
        const TrainingPlanItem out = TrainingPlanItemStep::withStep(item, c.edited);
        EXPECT_EQ(out, c.expected) << c.name;
        // The expected item also comes from copyWith, so order and uid are checked against
        // literals too.
        EXPECT_EQ(out.order(), 4) << c.name;
        EXPECT_EQ(out.uid(), QStringLiteral("u-1")) << c.name;
    }
}

TEST(TeamStepViews, ReadyOnlyOnceThePlayHasANameAndWithItsPresets)
{
    const std::vector<VisibilityPreset> presets { VisibilityPreset({ .id = "p1", .name = "A" }) };
    EXPECT_FALSE(teamStepViews({}).ready);
    EXPECT_TRUE(teamStepViews({}).presets.empty());
    const PlanStepViews views = teamStepViews({ QStringLiteral("Press"), presets });
    EXPECT_TRUE(views.ready);
    EXPECT_EQ(views.presets, presets);
    // Readiness follows the name, not the number of presets.
    EXPECT_TRUE(teamStepViews({ QStringLiteral("Press"), {} }).ready) << "a play without views";
}

} // namespace
} // namespace velmora
