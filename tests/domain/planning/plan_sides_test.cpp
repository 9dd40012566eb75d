/*
 * Checks how members are dealt into sides, how sides are stored in a plan's layout and looked up,
 * and which colours and labels stand for them. A side keeps its bib as free text, so unknown
 * colour names have to resolve to something: they read as orange throughout. The deals take their
 * randomness from a seeded PlanRandom passed in by the caller, which lets the tests repeat a deal
 * or compare exact results.
 */
#include "domain/planning/plan_labels.h"
#include "domain/planning/plan_sides.h"

#include "core/platform_errors.h"

#include <gtest/gtest.h>

#include <QHash>

namespace velmora {
namespace {

// The id is derived from the bib, so two sides of the same colour made here share an id.
PlanSide side(const char* bib, const char* name = "", QStringList members = {})
{
    return PlanSide({ .id = QStringLiteral("s-") + QString::fromLatin1(bib),
        .bib = QString::fromLatin1(bib),
        .name = QString::fromLatin1(name),
        .memberIds = std::move(members) });
}

TEST(BibColours, ReadNamesAndGiveTheNextFreeColour)
{
    // Names match in exact lower case; "Blue", an empty name and an unknown one fall back to
    // orange.
    const std::pair<const char*, BibColour> names[] = { { "blue", BibColour::blue },
        { "black", BibColour::black }, { "Blue", BibColour::orange }, { "", BibColour::orange },
        { "purple", BibColour::orange } };
    for (const auto& [name, colour] : names)
        EXPECT_EQ(BibColours::of(QString::fromLatin1(name)), colour) << name;

    struct Case {
        std::vector<PlanSide> sides;
        BibColour expected;
    };
    std::vector<PlanSide> all;
    for (const char* n : EnumInfo<BibColour>::names)
        all.push_back(side(n));
    // The next colour is the first in enum order whose name no side carries. An unknown name takes
    // no colour: a purple side is shown as orange, yet orange is still offered. With every colour
    // taken the choice starts over at orange, and with all but the last taken it is black.
    const Case cases[] = {
        { {}, BibColour::orange },
        { { side("orange"), side("green") }, BibColour::yellow },
        { { side("purple") }, BibColour::orange },
        { { side("purple"), side("orange") }, BibColour::yellow },
        { all, BibColour::orange },
        { std::vector<PlanSide>(all.begin(), all.end() - 1), BibColour::black },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BibColours::nextFor(c.sides), c.expected) << enumText(c.expected).toStdString();

    EXPECT_EQ(BibColours::argb(BibColour::orange), 0xFFF57C00);
    EXPECT_EQ(
        BibColourLabel::color(BibColour::black), Color::fromArgbChannels(255, 0x21, 0x21, 0x21));
}

TEST(PlanSides, WithSidesAndSideOf)
{
    const PlanLayout layout({ .blocks
        = { PlanBlock({ .id = "a", .title = "A", .entries = { "u" }, .sides = { side("red") } }),
            PlanBlock({ .id = "b" }) } });
    // An unknown block id leaves the layout as it was instead of adding a block.
    EXPECT_EQ(PlanLayoutSides::withSides(layout, "none", { side("blue") }), layout);
    // An empty list clears the sides of block a; its entries and the other block must survive the
    // rebuild.
    const auto cleared = PlanLayoutSides::withSides(layout, "a", {});
    EXPECT_TRUE(cleared.blocks()[0].sides().empty());
    EXPECT_EQ(cleared.blocks()[0].entries(), QStringList({ "u" }));
    EXPECT_EQ(cleared.blocks()[1], layout.blocks()[1]);

    // m1 is in both sides on purpose: the first side in list order wins.
    const std::vector<PlanSide> sides { side("red", "", { "m1" }),
        side("blue", "", { "m1", "m2" }) };
    EXPECT_EQ(sideOf(sides, QString("m1"))->bib(), QStringLiteral("red"));
    EXPECT_EQ(sideOf(sides, QString("m2"))->bib(), QStringLiteral("blue"));
    EXPECT_FALSE(sideOf(sides, QString("m3")));
    EXPECT_FALSE(sideOf(sides, std::nullopt));
}

TEST(PlanDeals, RandomSplitsKeepEveryMemberOnce)
{
    const QStringList five { "a", "b", "c", "d", "e" };
    PlanRandom random(7);
    // Sizes differ by one at the most, with the spare member in the first side: 5 over 2 gives 3
    // and 2.
    const auto two = splitRandom(five, 2, random);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].size(), 3);
    EXPECT_EQ(two[1].size(), 2);
    // With one side the deal is a plain shuffle, so sorting must give back the five names, none
    // lost or doubled.
    auto one = splitRandom(five, 1, random)[0];
    one.sort();
    EXPECT_EQ(one, five);

    // The same seed deals alike; over many seeds every member reaches every place.
    PlanRandom again(7);
    EXPECT_EQ(splitRandom(five, 2, again), two);
    QHash<QString, int> firstPlace;
    // Counts who comes first under each seed; five keys at the end mean that each member led at
    // least once.
    for (int seed = 0; seed < 200; ++seed) {
        PlanRandom r(static_cast<uint64_t>(seed));
        firstPlace[splitRandom(five, 1, r)[0][0]] += 1;
    }
    EXPECT_EQ(firstPlace.size(), 5);

    // Zero sides is refused with an exception, in the random deal and in the plain one.
    EXPECT_THROW(splitRandom(five, 0, random), ArgumentError);
    EXPECT_THROW(dealMembers(five, 0), ArgumentError);
}

TEST(PlanDeals, ByPositionSnakesRanksThenFillsTheSmallestSides)
{
    struct Case {
        const char* name;
        QStringList members;
        int sides;
        std::vector<int64_t> ranks; // -1: no position
        std::vector<QStringList> expected;
    };
    // The deal runs forward over the sides and then back, so strong ranks are spread. For two
    // sides a goes to 1, b to 2, c to 2, d to 1 and e to 1. For three, 4 to 6 run back from side 3
    // to side 1, and 7 starts forward again. The sort by rank must be stable, or x and y could
    // swap.
    const Case cases[] = {
        { "two sides", { "a", "b", "c", "d", "e" }, 2, { 1, 2, 3, 4, 5 },
            { { "a", "d", "e" }, { "b", "c" } } },
        { "three sides", { "1", "2", "3", "4", "5", "6", "7" }, 3, { 1, 2, 3, 4, 5, 6, 7 },
            { { "1", "6", "7" }, { "2", "5" }, { "3", "4" } } },
        { "ranks sort, not the input order", { "c", "a", "b" }, 3, { 3, 1, 2 },
            { { "a" }, { "b" }, { "c" } } },
        { "equal ranks keep their order", { "x", "y", "z" }, 3, { 2, 2, 1 },
            { { "z" }, { "x" }, { "y" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QHash<QString, int64_t> rankOf;
        for (qsizetype i = 0; i < c.members.size(); ++i)
            rankOf.insert(c.members[i], c.ranks[std::size_t(i)]);
        PlanRandom random(1);
        EXPECT_EQ(splitByPosition(c.members, c.sides, random,
                      [&](const QString& id) { return std::optional<int64_t>(rankOf.value(id)); }),
            c.expected);
    }

    // After the three-side deal (3, 2, 2), two unranked members go to sides 1 and 2.
    QStringList members { "1", "2", "3", "4", "5", "6", "7", "u", "v" };
    PlanRandom random(3);
    // The numeric names are their own ranks; u and v do not parse and so have no position.
    const auto dealt = splitByPosition(members, 3, random, [](const QString& id) {
        bool ok = false;
        const int r = id.toInt(&ok);
        return ok ? std::optional<int64_t>(r) : std::nullopt;
    });
    EXPECT_EQ(dealt[0], QStringList({ "1", "6", "7" }));
    ASSERT_EQ(dealt[1].size(), 3);
    ASSERT_EQ(dealt[2].size(), 3);
    // The ranked members fill places 0 and 1 of these two sides, so place 2 holds the late ones.
    // Chance decides which of them goes where, hence the sort before comparing.
    QStringList lateOnes { dealt[1][2], dealt[2][2] };
    lateOnes.sort();
    EXPECT_EQ(lateOnes, QStringList({ "u", "v" }));

    // Nobody ranked: the fewest-members rule fills the sides in turn.
    PlanRandom r2(5);
    const auto unranked
        = splitByPosition(members, 3, r2, [](const QString&) { return std::optional<int64_t>(); });
    for (const auto& s : unranked)
        EXPECT_EQ(s.size(), 3);
}

TEST(PlanLabels, SidesBibsAndDifficulties)
{
    // A name wins over the bib and is shown untrimmed, but one made of blanks counts as missing
    // and the colour's label takes over.
    EXPECT_EQ(PlanSideLabel::label(side("blue", "Reds")), QStringLiteral("Reds"));
    EXPECT_EQ(PlanSideLabel::label(side("blue", " Reds ")), QStringLiteral(" Reds "));
    EXPECT_EQ(PlanSideLabel::label(side("blue", "   ")), QStringLiteral("Blue"));
    EXPECT_EQ(PlanSideLabel::label(side("purple")), QStringLiteral("Orange"));
    EXPECT_EQ(PlanSideLabel::bibColour(side("purple")), BibColour::orange);

    // Values outside 1 to 5 are clamped to the nearest band, so -2 reads like 1 and 9 like 5.
    const std::pair<int64_t, const char*> bands[]
        = { { -2, "Very easy" }, { 0, "Very easy" }, { 1, "Very easy" }, { 2, "Easy" },
              { 3, "Medium" }, { 4, "Hard" }, { 5, "Very hard" }, { 9, "Very hard" } };
    for (const auto& [d, text] : bands)
        EXPECT_EQ(difficultyLabel(d), QString::fromLatin1(text)) << d;
    EXPECT_EQ(difficultyBand(0), DifficultyBand::veryEasy);
    EXPECT_EQ(difficultyBand(9), DifficultyBand::veryHard);
    const std::pair<BibColour, const char*> bibs[] = { { BibColour::yellow, "Yellow" },
        { BibColour::green, "Green" }, { BibColour::pink, "Pink" }, { BibColour::white, "White" } };
    for (const auto& [bib, text] : bibs)
        EXPECT_EQ(BibColourLabel::label(bib), QString::fromLatin1(text));
}

} // namespace
} // namespace velmora
