/*
 * Checks two small derivations for a plan step: the slider range that fits its duration, and what
 * to show for the view chosen for it. Both are static functions that work from the values passed
 * in, so each test is a table of inputs and expected results.
 */
#include "domain/planning/plan_step.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(PlanDurationRange, GrowsPastThirtyOnlyForLongerSteps)
{
    struct Case {
        int64_t minutes;
        PlanDurationRange expected;
    };
    // The slider starts at 5 and moves in fives, so divisions is (ceiling - 5) / 5. The ceiling is
    // 30 until a step is longer, then the next multiple of five: 31 gives 35 and 6 divisions,
    // while 45 stays 45 with 8.
    const Case cases[] = {
        { 10, { .ceiling = 30, .divisions = 5, .thumb = 10 } },
        { 30, { .ceiling = 30, .divisions = 5, .thumb = 30 } },
        { 31, { .ceiling = 35, .divisions = 6, .thumb = 31 } },
        { 33, { .ceiling = 35, .divisions = 6, .thumb = 33 } },
        { 45, { .ceiling = 45, .divisions = 8, .thumb = 45 } },
        { 40, { .ceiling = 40, .divisions = 7, .thumb = 40 } },
        // Shorter than the slider's floor: the thumb rests at 5, the step keeps its 3.
        { 3, { .ceiling = 30, .divisions = 5, .thumb = 5 } },
        { 0, { .ceiling = 30, .divisions = 5, .thumb = 5 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(PlanDurationRange::of(c.minutes), c.expected);
    }
}

TEST(PlanStepView, ReadsTheChosenViewAgainstThePlaysPresets)
{
    const std::vector<VisibilityPreset> presets { VisibilityPreset(
                                                      { .id = "p1", .name = "Attack" }),
        VisibilityPreset({ .id = "p2", .name = "Defence" }) };
    using Kind = PlanStepView::Kind;
    struct Case {
        const char* name;
        std::optional<QString> chosen;
        std::optional<PlanStepViews> views;
        Kind kind;
        const char* presetName;
    };
    // Absent views hide the line altogether. The flag in PlanStepViews says whether the presets
    // are ready: while it is false, a chosen p1 stays hidden, since its absence proves nothing
    // yet; once true, the same choice is reported as missing. The default view is mentioned just
    // when there are presets to choose from.
    const Case cases[] = {
        { "personal play: no views", QString("p1"), std::nullopt, Kind::hidden, "" },
        { "found", QString("p2"), PlanStepViews { presets, true }, Kind::preset, "Defence" },
        { "deleted preset", QString("gone"), PlanStepViews { presets, true }, Kind::missing, "" },
        { "default with presets", std::nullopt, PlanStepViews { presets, true }, Kind::defaultView,
            "" },
        { "still decrypting", QString("p1"), PlanStepViews { {}, false }, Kind::hidden, "" },
        { "no presets, none chosen", std::nullopt, PlanStepViews { {}, true }, Kind::hidden, "" },
        { "no presets, one chosen", QString("p1"), PlanStepViews { {}, true }, Kind::missing, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlanStep step { .presetId = c.chosen };
        const PlanStepView view = PlanStepView::of(step, c.views);
        EXPECT_EQ(view.kind, c.kind);
        EXPECT_EQ(view.presetName, QString::fromLatin1(c.presetName));
    }
}

} // namespace
} // namespace velmora
