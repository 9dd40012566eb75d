/*
 * Checks how a plan's items and its optional layout become an outline of blocks and steps, and how
 * an outline is written back. Resolving sorts the items by order, places them where the blocks'
 * entries name them and gathers the rest in the last block. Writing renumbers the items in outline
 * order and leaves the layout out when a single plain block of plays says nothing more than the
 * item list does. The later tests add up minutes and apply the same path to whole training and
 * personal plans.
 */
#include "domain/planning/plan_outlines.h"

#include "plan_test_support.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using namespace plan_testing;
using Fn = TrainingItemFunctions;

// The outline code is generic over the item type, so the functions that read an item's key and
// order are passed in as pointers.
TrainingOutline resolved(
    const std::vector<TrainingPlanItem>& items, const std::optional<PlanLayout>& layout)
{
    return TrainingOutline::resolve(items, layout, &Fn::key, &Fn::order);
}

PlanLayout layoutOf(std::vector<PlanBlock> blocks)
{
    return PlanLayout({ .blocks = std::move(blocks) });
}

// The expected text is in the notation of describe: a block's name, a colon and its steps, with
// "~" before a free step and " | " between blocks.
struct ResolveCase {
    const char* name;
    std::vector<TrainingPlanItem> items;
    std::optional<PlanLayout> layout;
    const char* expected;
};

TEST(PlanOutlineResolve, PlacesItemsAndFreeStepsByTheLayoutRules)
{
    // With no usable layout the result is one block called "lead". In the duplicate case the first
    // d goes to A, while the item with the empty uid and the second d end up in B; the empty key
    // prints as nothing, hence the two spaces in "B:  d". An empty entry never matches an empty
    // uid. In the case of f1, g, f1 the later f1 takes over the first one's position, so the order
    // stays f1, g.
    const ResolveCase cases[] = {
        { "no layout sorts by order", { item("c", 2), item("a", 0), item("b", 1) }, std::nullopt,
            "lead: a b c" },
        { "a layout of no blocks is no layout", { item("b", 1), item("a", 0) }, layoutOf({}),
            "lead: a b" },
        { "an item shows once, at its first naming", { item("x", 0), item("y", 1), item("z", 2) },
            layoutOf({ block("A", { "x", "y" }), block("B", { "y", "z" }) }), "A: x y | B: z" },
        { "a stale entry disappears", { item("x", 0) }, layoutOf({ block("A", { "gone", "x" }) }),
            "A: x" },
        { "unnamed items go to the last block only", { item("x", 0), item("w", 1) },
            layoutOf({ block("A", { "x" }), block("B"), block("C") }), "A: x | B: | C: w" },
        { "an empty uid and a later duplicate uid go to the end",
            { item("", 0), item("d", 1), item("d", 2), item("x", 3) },
            layoutOf({ block("A", { "", "d", "x" }), block("B") }), "A: d x | B:  d" },
        { "free steps no entry names follow those named", {},
            layoutOf({ block("A", { "f2" }, { freeStep("f1"), freeStep("f2") }) }), "A: ~f2 ~f1" },
        { "an entry naming another block's free step is dropped", {},
            layoutOf({ block("A", {}, { freeStep("f1") }), block("B", { "f1" }) }), "A: ~f1 | B:" },
        { "a free step named twice shows once", {},
            layoutOf({ block("A", { "f1", "f1" }, { freeStep("f1") }) }), "A: ~f1" },
        { "a later free step of the same id takes the earlier one's place", {},
            layoutOf({ block("A", {}, { freeStep("f1", 5), freeStep("g"), freeStep("f1", 7) }) }),
            "A: ~f1 ~g" },
        { "an entry that is both a key and a free step places the item", { item("k", 0) },
            layoutOf({ block("A", { "k" }, { freeStep("k") }) }), "A: k ~k" },
    };
    for (const auto& c : cases) {
        // Adds the case's name to a failure, since the comparison alone shows just the two
        // outlines.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(resolved(c.items, c.layout)), QString::fromLatin1(c.expected));
    }
}

TEST(PlanOutlineResolve, TheDuplicateEarlierByOrderIsTheOnePlaced)
{
    // The list has the item of order 1 before the one of order 0, so the test can tell sorting by
    // order from taking the list as it comes. The entry d gets the notes "second", and the other
    // item drops to the last block.
    auto first = item("d", 1).copyWith({ .notes = QStringLiteral("first") });
    auto second = item("d", 0).copyWith({ .notes = QStringLiteral("second") });
    const auto outline = resolved({ first, second }, layoutOf({ block("A", { "d" }), block("B") }));
    ASSERT_EQ(outline.blocks[0].steps.size(), 1u);
    EXPECT_EQ(outline.blocks[0].steps[0].item()->notes(), QStringLiteral("second"));
    EXPECT_EQ(outline.blocks[1].steps[0].item()->notes(), QStringLiteral("first"));
}

TEST(PlanOutlineResolve, ALaterFreeStepOfTheSameIdIsTheOneShown)
{
    // Both free steps look alike in the text of describe, so this test tells them apart by their
    // minutes: the later one, with 7, wins.
    const auto outline
        = resolved({}, layoutOf({ block("A", {}, { freeStep("f1", 5), freeStep("f1", 7) }) }));
    ASSERT_EQ(outline.blocks[0].steps.size(), 1u);
    EXPECT_EQ(outline.blocks[0].steps[0].freeStep()->minutes(), 7);
}

TEST(PlanOutlineWrite, RoundTripsWithOrdersRenumberedInOutlineOrder)
{
    // The orders 7, 3, 5, 1 match neither the list nor the outline, so the renumbering cannot come
    // out right by chance.
    const std::vector<TrainingPlanItem> items { item("a", 7), item("b", 3), item("c", 5),
        item("d", 1) };
    // Names an item, a free step and something that does not exist. The last must be gone after
    // writing.
    auto warm = block("W", { "c", "f", "stale" }, { freeStep("f") });
    warm = warm.copyWith(
        { .sides = std::vector<PlanSide> { PlanSide({ .id = "s", .bib = "blue" }) } });
    const PlanLayout layout = layoutOf({ warm, block("M", { "a", "d" }) });

    const auto first = resolved(items, layout);
    const auto written = first.write(&Fn::key, &Fn::renumber);
    // Ends the test if no layout came back, because the lines below dereference it.
    ASSERT_TRUE(written.layout);
    const auto again = resolved(written.items, written.layout);
    // No entry names b, so it goes to the end of the last block, after a and d.
    EXPECT_EQ(describe(first), QStringLiteral("W: c ~f | M: a d b"));
    EXPECT_EQ(describe(again), describe(first));
    EXPECT_EQ(again.blocks[0].block.sides(), warm.sides());
    // The written entries are made from what the outline shows: "stale" has vanished and b is now
    // named. Resolving again therefore gives the same outline without relying on the rule for
    // unnamed items.
    EXPECT_EQ(written.layout->blocks()[0].entries(), QStringList({ "c", "f" }));
    EXPECT_EQ(written.layout->blocks()[1].entries(), QStringList({ "a", "d", "b" }));
    // The items come out in outline order and are numbered from 0: c, a, d, b.
    for (std::size_t i = 0; i < written.items.size(); ++i)
        EXPECT_EQ(written.items[i].order(), int64_t(i));
    EXPECT_EQ(written.items[0].uid(), QStringLiteral("c"));
    // Renumbering may change the order alone; the item's other fields have to survive.
    EXPECT_EQ(written.items[0].teamStrategyId(), QStringLiteral("ts-c"));
}

// A layout is written as soon as the block holds something the item list cannot express: a title,
// a note, sides, the simultaneous flag or a free step.
TEST(PlanOutlineWrite, OnlyAPlainBlockOfPlaysWritesNoLayout)
{
    struct Case {
        const char* name;
        PlanBlock block;
        bool withFreeStep;
        bool writesLayout;
    };
    const PlanBlock plain({ .id = "only" });
    const Case cases[] = {
        { "plain", plain, false, false },
        { "blank title and note", plain.copyWith({ .title = " \t", .note = "\n " }), false, false },
        { "titled", plain.copyWith({ .title = "Warm-up" }), false, true },
        { "with a note", plain.copyWith({ .note = "n" }), false, true },
        { "simultaneous", plain.copyWith({ .simultaneous = true }), false, true },
        { "with a side",
            plain.copyWith(
                { .sides = std::vector<PlanSide> { PlanSide({ .id = "s", .bib = "red" }) } }),
            false, true },
        { "with a free step", plain, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrainingOutline outline;
        OutlineBlock<TrainingPlanItem> b { c.block, {} };
        b.steps.push_back(OutlineStep<TrainingPlanItem>::strategy(item("a", 4), "a"));
        if (c.withFreeStep)
            b.steps.push_back(OutlineStep<TrainingPlanItem>::free(freeStep("f")));
        outline.blocks.push_back(b);
        // isFlat must agree with what write does, since both answer the same question.
        EXPECT_EQ(outline.isFlat(), !c.writesLayout);
        const auto written = outline.write(&Fn::key, &Fn::renumber);
        EXPECT_EQ(written.layout.has_value(), c.writesLayout);
        // Read back, a flat outline comes back as the block "lead".
        const auto back = resolved(written.items, written.layout);
        // A flat block loses even its own id: "only" is not stored anywhere, so reading it back
        // gives "lead".
        EXPECT_EQ(back.blocks[0].block.id(), c.writesLayout ? "only" : "lead");
    }
}

TEST(PlanOutlineMinutes, SumsOrTakesTheLongestWhenSimultaneous)
{
    struct Case {
        const char* name;
        bool simultaneous;
        std::vector<int64_t> itemMinutes;
        std::vector<int64_t> freeMinutes;
        int64_t expected;
    };
    // Simultaneous steps take as long as the longest of them, so 10 and 15 give 15, where one
    // after the other they give 25. The longest is counted from zero, so -4 and -2 give 0, and so
    // does a block without steps.
    const Case cases[] = {
        { "sum", false, { 10, 15 }, {}, 25 },
        { "simultaneous", true, { 10, 15 }, {}, 15 },
        { "free step counts", false, { 10 }, { 5 }, 15 },
        { "simultaneous free step longest", true, { 10 }, { 30 }, 30 },
        { "empty simultaneous", true, {}, {}, 0 },
        { "simultaneous never below zero", true, { -4, -2 }, {}, 0 },
        { "empty", false, {}, {}, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutlineBlock<TrainingPlanItem> b { PlanBlock({ .id = "b", .simultaneous = c.simultaneous }),
            {} };
        // The items need some order, but the minutes do not depend on it.
        int order = 0;
        for (auto m : c.itemMinutes)
            b.steps.push_back(OutlineStep<TrainingPlanItem>::strategy(item("x", order++, m), "x"));
        for (auto m : c.freeMinutes)
            b.steps.push_back(OutlineStep<TrainingPlanItem>::free(freeStep("f", m)));
        EXPECT_EQ(b.minutes(&Fn::minutes), c.expected);
    }
}

TEST(PlanOutlineOfPlans, TotalsPredicatesAndWithOutlineKeepTheRestOfThePlan)
{
    const TrainingPlan empty({ .id = "p" });
    // A plan with neither items nor layout still resolves to an outline that can be asked; it is
    // both empty and flat.
    EXPECT_TRUE(TrainingPlanOutline::outline(empty).isEmpty());
    EXPECT_TRUE(TrainingPlanOutline::outline(empty).isFlat());
    const TrainingPlan titledOnly(
        { .id = "p", .layout = layoutOf({ PlanBlock({ .id = "b", .title = "T" }) }) });
    // A titled block without steps is content of its own, so the outline does not count as empty.
    EXPECT_FALSE(TrainingPlanOutline::outline(titledOnly).isEmpty());

    auto simultaneous = block("S", { "a", "b" });
    simultaneous = simultaneous.copyWith({ .simultaneous = true });
    const TrainingPlan plan({ .id = "p",
        .name = "Tuesday",
        .items = { item("a", 0, 10), item("b", 1, 25), item("c", 2, 15) },
        .layout = layoutOf({ simultaneous, block("R", { "c", "f" }, { freeStep("f", 5) }) }) });
    // Block S runs at the same time and takes the longer of 10 and 25. Block R adds 15 for c and 5
    // for the free step, which makes 45 in all.
    EXPECT_EQ(TrainingPlanOutline::totalMinutes(plan), 25 + 20);

    auto outline = TrainingPlanOutline::outline(plan);
    // Swapping the blocks in the outline is the whole edit. withOutline then has to carry it into
    // both the item orders and the layout.
    std::swap(outline.blocks[0], outline.blocks[1]);
    const auto edited = TrainingPlanOutline::withOutline(plan, outline);
    EXPECT_EQ(edited.name(), QStringLiteral("Tuesday"));
    EXPECT_EQ(describe(TrainingPlanOutline::outline(edited)), QStringLiteral("R: c ~f | S: a b"));
    // The simultaneous flag belongs to the block and moves with S to the second place.
    EXPECT_TRUE(edited.layout()->blocks()[1].simultaneous());

    // A flat outline removes the layout.
    TrainingOutline flat;
    // After the swap blocks[1] is S, so the flat block gets a and b in a plain block. The layout
    // the plan had must go, or it would bring the old blocks back.
    flat.blocks.push_back({ PlanBlock({ .id = "lead" }), outline.blocks[1].steps });
    EXPECT_FALSE(TrainingPlanOutline::withOutline(plan, flat).layout().has_value());

    const PersonalPlan personal({ .id = "q",
        .items = { PersonalPlanItem(
            { .strategyId = "s", .order = 3, .estimatedMinutes = 12, .uid = "u" }) } });
    // The same outline code works on personal plans. With a single item the order 3 becomes 0,
    // while the strategy id is kept.
    const auto personalBack
        = PersonalPlanOutline::withOutline(personal, PersonalPlanOutline::outline(personal));
    EXPECT_EQ(personalBack.items()[0].order(), 0);
    EXPECT_EQ(personalBack.items()[0].strategyId(), QStringLiteral("s"));
    EXPECT_EQ(PersonalPlanOutline::totalMinutes(personal), 12);
}

TEST(PlanItemIdentity, GivesAFreshUuidOnlyToItemsWithoutOne)
{
    const PersonalPlanItem bare({ .strategyId = "s" });
    const auto given = bare.withIdentity();
    // The text form of a UUID has 36 characters, hyphens included.
    EXPECT_EQ(given.uid().size(), 36);
    // withIdentity returns a new item and leaves bare without a uid, so a second call makes up a
    // different one.
    EXPECT_NE(bare.withIdentity().uid(), given.uid());
    // An item that has a uid comes back unchanged, so the call can be repeated without breaking
    // the layout entries that name the item.
    EXPECT_EQ(given.withIdentity(), given);
}

} // namespace
} // namespace velmora
