#include "presentation/widgets/plans/plan_step_staging.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using Tone = PlanStepStaging::Tone;
using Field = PlanStepField;

// "field=value/tone" per pill, in the strip's order.
QStringList describe(const PlanStepStaging& strip)
{
    QStringList out;
    for (const auto& pill : strip.pills()) {
        const char* tones[] = { "plain", "accent", "error", "invite" };
        out.push_back(
            pill.button->accessibleName() + u'/' + QString::fromLatin1(tones[int(pill.tone)]));
    }
    return out;
}

TEST(PlanStepStaging, ShowsEachPillInItsToneAndReadsAsFieldAndValue)
{
    const std::vector<VisibilityPreset> presets { VisibilityPreset(
        { .id = "p1", .name = "Attack" }) };
    struct Case {
        const char* name;
        PlanStep step;
        bool showDifficulty;
        std::optional<PlanStepViews> views;
        QStringList expected;
    };
    const Case cases[] = {
        { "free step, no notes", { .minutes = 15 }, false, std::nullopt,
            { "Duration: 15 min/plain", "Coach notes: Note/invite" } },
        { "notes of blanks are notes", { .notes = "  ", .minutes = 5 }, false, std::nullopt,
            { "Duration: 5 min/plain", "Coach notes:   /plain" } },
        { "team play, view removed",
            { .notes = "Press", .difficulty = 4, .minutes = 10, .presetId = QString("gone") }, true,
            PlanStepViews { presets, true },
            { "View: View removed/error", "Duration: 10 min/plain", "Difficulty: Hard/plain",
                "Coach notes: Press/plain" } },
        { "team play, preset found", { .difficulty = 1, .minutes = 10, .presetId = QString("p1") },
            true, PlanStepViews { presets, true },
            { "View: Attack/accent", "Duration: 10 min/plain", "Difficulty: Very easy/plain",
                "Coach notes: Note/invite" } },
        { "team play, still decrypting", { .minutes = 10, .presetId = QString("p1") }, true,
            PlanStepViews { {}, false },
            { "Duration: 10 min/plain", "Difficulty: Medium/plain", "Coach notes: Note/invite" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlanStepStaging strip(c.step, c.showDifficulty, c.views, {});
        EXPECT_EQ(describe(strip), c.expected);
    }
}

TEST(PlanStepStaging, TappingAPillOpensItsField)
{
    std::vector<Field> opened;
    const std::vector<VisibilityPreset> presets { VisibilityPreset({ .id = "p1", .name = "A" }) };
    PlanStepStaging strip({ .presetId = QString("p1") }, true, PlanStepViews { presets, true },
        [&](Field f) { opened.push_back(f); });
    for (const auto& pill : strip.pills())
        pill.button->click();
    EXPECT_EQ(opened,
        (std::vector<Field> { Field::view, Field::duration, Field::difficulty, Field::notes }));
}

} // namespace
} // namespace velmora
