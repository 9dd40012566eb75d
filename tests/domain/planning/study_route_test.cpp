#include "domain/planning/study_route.h"

#include "data/models/team/plan_study_models.h"

#include "plan_test_support.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace plan_testing;
using Item = TrainingPlanItem;

// "S(T) 1:a 2:~f gate": section stops by block id, numbered steps by play key or free step id.
QString describe(const StudyRoute& route)
{
    QStringList out;
    for (const auto& stop : route.stops()) {
        switch (stop->kind()) {
        case StudyStop::Kind::section:
            out.push_back(QStringLiteral("S(%1)").arg(stop->block()->id()));
            break;
        case StudyStop::Kind::play: {
            auto p = static_cast<const PlayStop*>(stop.get());
            out.push_back(QStringLiteral("%1:%2").arg(p->number()).arg(p->playKey()));
            break;
        }
        case StudyStop::Kind::freeStep: {
            auto f = static_cast<const FreeStepStop*>(stop.get());
            out.push_back(QStringLiteral("%1:~%2").arg(f->number()).arg(f->step().id()));
            break;
        }
        case StudyStop::Kind::gate:
            out.push_back(QStringLiteral("gate"));
            break;
        }
    }
    return out.join(u' ');
}

OutlineBlock<Item> blockOf(PlanBlock block, std::vector<OutlineStep<Item>> steps)
{
    return { std::move(block), std::move(steps) };
}

OutlineStep<Item> play(const Item& i)
{
    return OutlineStep<Item>::strategy(i, i.uid());
}

OutlineStep<Item> free(const char* id, int64_t minutes = 10)
{
    return OutlineStep<Item>::free(freeStep(id, minutes));
}

PlanStudyProgress progress(QStringList completed, QStringList seen = {})
{
    return PlanStudyProgress(
        { .completedStrategyIds = std::move(completed), .seenSteps = std::move(seen) });
}

const Item a = item("a", 0), b = item("b", 1), c = item("c", 2), gone = item("gone", 3);
const PlanBlock plain({ .id = "lead" });
const PlanBlock titled({ .id = "T", .title = "Warm-up" });

TEST(StudyRoute, NumbersPlaysAndFreeStepsAndOpensSections)
{
    struct Case {
        const char* name;
        TrainingOutline outline;
        std::vector<Item> studyable;
        const char* expected;
    };
    const Case cases[] = {
        { "plain block", { { blockOf(plain, { play(a), play(b), free("f") }) } }, { a, b },
            "1:a 2:b 3:~f gate" },
        { "titled then plain",
            { { blockOf(titled, { play(a), free("f") }), blockOf(plain, { play(b) }) } }, { a, b },
            "S(T) 1:a 2:~f 3:b gate" },
        { "a section of nothing studyable leaves no gap",
            { { blockOf(plain, { play(a) }), blockOf(titled, { play(gone) }),
                blockOf(PlanBlock({ .id = "U", .title = "u" }), { play(b) }) } },
            { a, b }, "1:a S(U) 2:b gate" },
        { "studyable items out of outline order are left out",
            { { blockOf(plain, { play(a), play(b), play(c) }) } }, { b, a }, "1:b gate" },
        { "empty plan", { { blockOf(plain, {}) } }, {}, "gate" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            describe(StudyRoute::of(c.outline, c.studyable)), QString::fromLatin1(c.expected));
    }
}

TEST(StudyRoute, SectionsCountTheWholeBlocksMinutesAndHoldTheirSteps)
{
    const auto simultaneous = titled.copyWith({ .simultaneous = true });
    const TrainingOutline outline { { blockOf(
        simultaneous, { play(item("a", 0, 10)), play(item("gone", 1, 20)), free("f", 5) }) } };
    const auto route = StudyRoute::of(outline, { item("a", 0, 10) });
    ASSERT_EQ(route.stops()[0]->kind(), StudyStop::Kind::section);
    const auto* section = static_cast<const SectionStop*>(route.stops()[0].get());
    EXPECT_EQ(section->minutes(), 20);
    ASSERT_EQ(section->steps().size(), 2u);
    EXPECT_EQ(section->steps()[0].get(), route.stops()[1].get());
    EXPECT_EQ(static_cast<const PlayStop*>(route.steps()[0].get())->index(), 0);
}

TEST(StudyRoute, ResumesAfterTheLastDoneStep)
{
    // stops: 0 1:a, 1 S(T), 2 2:b, 3 3:~f, 4 gate
    const TrainingOutline outline { { blockOf(plain, { play(a) }),
        blockOf(titled, { play(b), free("f") }) } };
    const auto route = StudyRoute::of(outline, { a, b });
    ASSERT_EQ(describe(route), QStringLiteral("1:a S(T) 2:b 3:~f gate"));

    struct Case {
        const char* name;
        std::optional<PlanStudyProgress> progress;
        int resumeStop;
        const char* resumeAt; // play key or free step id, "" for none
    };
    const Case cases[] = {
        { "no progress", std::nullopt, 0, "" },
        { "nothing done", progress({ "other" }), 0, "" },
        { "first done: the section opens again", progress({ "a" }), 1, "b" },
        { "a free step seen only", progress({}, { "f" }), 0, "a" },
        { "up to the free step", progress({ "a", "b" }), 3, "f" },
        { "all done", progress({ "a", "b" }, { "f" }), 0, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PlanStudyProgress* p = c.progress ? &*c.progress : nullptr;
        EXPECT_EQ(route.resumeStop(p), c.resumeStop);
        const StudyStep* at = route.resumeAt(p);
        QString key;
        if (at && at->kind() == StudyStop::Kind::play)
            key = static_cast<const PlayStop*>(at)->playKey();
        else if (at)
            key = static_cast<const FreeStepStop*>(at)->step().id();
        EXPECT_EQ(key, QString::fromLatin1(c.resumeAt));
    }
}

TEST(StudyRoute, FindsPlaysByKeyAndStopsByIdentity)
{
    const Item shared1({ .teamStrategyId = "ts", .order = 0, .notes = "one" });
    const Item shared2({ .teamStrategyId = "ts", .order = 1, .notes = "two" });
    const TrainingOutline outline { { blockOf(plain,
        { OutlineStep<Item>::strategy(shared1, ""), OutlineStep<Item>::strategy(shared2, "") }) } };
    const auto route = StudyRoute::of(outline, { shared1, shared2 });
    ASSERT_TRUE(route.playOf("ts"));
    EXPECT_EQ(route.playOf("ts")->item().notes(), QStringLiteral("one"));
    EXPECT_FALSE(route.playOf("nope"));

    const auto other = StudyRoute::of(outline, { shared1, shared2 });
    EXPECT_EQ(route.stopOf(route.stops()[1].get()), 1);
    EXPECT_EQ(route.stopOf(other.stops()[1].get()), -1);
    // The gate is one constant stop, last in every route.
    EXPECT_EQ(route.stopOf(other.stops().back().get()), int(route.stops().size()) - 1);
}

} // namespace
} // namespace velmora
