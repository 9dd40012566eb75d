/*
 * Picks bib colours, replaces the sides of layout blocks and deals members into sides. The random
 * splits advance the caller's generator, so a repeatable result needs the same generator state as
 * well as the same members in the same order. Each dealing function checks the number of sides
 * before it draws or divides by it.
 */
#include "domain/planning/plan_sides.h"

#include "core/platform_errors.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace velmora {

namespace {

// Indexed by the enum's numeric value, so the order must match BibColour.
constexpr std::array<int64_t, 8> kBibArgb { 0xFFF57C00, 0xFFFBC02D, 0xFF388E3C, 0xFF1976D2,
    0xFFD32F2F, 0xFFE91E63, 0xFFFFFFFF, 0xFF212121 };

// Uniform in [0, bound] without modulo bias, so a seeded source deals alike on every platform.
std::size_t drawUpTo(PlanRandom& random, std::size_t bound)
{
    const uint64_t range = uint64_t(bound) + 1;
    // The accepted draws, 0 to limit - 1, number an exact multiple of range, so each remainder is
    // equally likely. For range 10, the maximum leaves remainder 5, and the top six values are
    // redrawn.
    const uint64_t limit
        = std::numeric_limits<uint64_t>::max() - std::numeric_limits<uint64_t>::max() % range;
    uint64_t x;
    do
        x = random();
    while (x >= limit);
    return std::size_t(x % range);
}

void shuffle(QStringList& list, PlanRandom& random)
{
    // Position i may swap with itself; leaving that draw out would make some orders impossible.
    for (qsizetype i = list.size() - 1; i >= 1; --i)
        list.swapItemsAt(i, qsizetype(drawUpTo(random, std::size_t(i))));
}

void requireSides(int n)
{
    if (n < 1)
        throw ArgumentError(QStringLiteral("Members are dealt into at least one side"));
}

} // namespace

BibColour BibColours::of(const QString& name)
{
    return enumFromName<BibColour>(name).value_or(BibColour::orange);
}

BibColour BibColours::nextFor(const std::vector<PlanSide>& sides)
{
    QSet<QString> worn;
    for (const auto& side : sides)
        worn.insert(side.bib());
    // Goes in enum order: with orange and green worn, yellow is returned.
    for (std::size_t i = 0; i < EnumInfo<BibColour>::names.size(); ++i) {
        const auto colour = static_cast<BibColour>(i);
        if (!worn.contains(enumName(colour)))
            return colour;
    }
    return BibColour::orange;
}

int64_t BibColours::argb(BibColour colour)
{
    return kBibArgb[std::size_t(colour)];
}

PlanLayout PlanLayoutSides::withSides(
    const PlanLayout& layout, const QString& blockId, const std::vector<PlanSide>& sides)
{
    std::vector<PlanBlock> blocks;
    blocks.reserve(layout.blocks().size());
    for (const auto& block : layout.blocks())
        blocks.push_back(block.id() == blockId ? block.copyWith({ .sides = sides }) : block);
    return layout.copyWith({ .blocks = std::move(blocks) });
}

std::optional<PlanSide> sideOf(
    const std::vector<PlanSide>& sides, const std::optional<QString>& memberId)
{
    if (!memberId)
        return std::nullopt;
    for (const auto& side : sides) {
        if (side.memberIds().contains(*memberId))
            return side;
    }
    return std::nullopt;
}

std::vector<QStringList> dealMembers(const QStringList& members, int n)
{
    requireSides(n);
    std::vector<QStringList> out(static_cast<std::size_t>(n));
    // Side sizes differ by at most one: 7 members on 3 sides give 3, 2 and 2.
    for (qsizetype i = 0; i < members.size(); ++i)
        out[std::size_t(i % n)].push_back(members[i]);
    return out;
}

std::vector<QStringList> splitRandom(const QStringList& members, int n, PlanRandom& random)
{
    requireSides(n);
    QStringList shuffled = members;
    shuffle(shuffled, random);
    return dealMembers(shuffled, n);
}

std::vector<QStringList> splitByPosition(
    const QStringList& members, int n, PlanRandom& random, const MemberRank& rank)
{
    requireSides(n);
    std::vector<std::pair<QString, int64_t>> ranked;
    QStringList unranked;
    for (const auto& id : members) {
        // Calling an empty std::function throws, so it is tested first; without a rank function
        // everyone is unranked.
        if (auto r = rank ? rank(id) : std::nullopt)
            ranked.emplace_back(id, *r);
        else
            unranked.push_back(id);
    }
    // Stable, so members of equal rank keep their given order.
    std::stable_sort(ranked.begin(), ranked.end(),
        [](const auto& a, const auto& b) { return a.second < b.second; });
    shuffle(unranked, random);

    std::vector<QStringList> sides(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        const std::size_t group = i / std::size_t(n);
        const std::size_t j = i % std::size_t(n);
        // Every second group runs backwards, so that the first side does not get the earliest rank
        // of each group. With 3 sides, six ranked members go to 0, 1, 2, 2, 1, 0.
        const std::size_t side = group % 2 == 0 ? j : std::size_t(n) - 1 - j;
        sides[side].push_back(ranked[i].first);
    }
    for (const auto& id : unranked) {
        // Sizes are compared afresh for each member, so gaps left by the ranked deal fill first:
        // sizes 2, 1, 1 become 2, 2, 2 after two members.
        auto smallest = std::min_element(sides.begin(), sides.end(),
            [](const QStringList& a, const QStringList& b) { return a.size() < b.size(); });
        smallest->push_back(id);
    }
    return sides;
}

DifficultyBand difficultyBand(int64_t difficulty)
{
    // Clamping comes before the cast, so the result is a declared band: 0 gives veryEasy, 3 medium
    // and 9 veryHard.
    return static_cast<DifficultyBand>(std::clamp<int64_t>(difficulty, 1, 5) - 1);
}

} // namespace velmora
