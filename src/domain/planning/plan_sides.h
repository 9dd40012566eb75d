#pragma once

#include "data/models/enum_names.h"
#include "data/models/plan_layout_models.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace velmora {

// The bib colours in the order new sides receive them; a side stores the value's name.
enum class BibColour { orange, yellow, green, blue, red, pink, white, black };
// The five-step scale on which an item's difficulty (1 to 5) is shown.
enum class DifficultyBand { veryEasy, easy, medium, hard, veryHard };

template<> struct EnumInfo<BibColour> {
    static constexpr const char* typeName = "BibColour";
    static constexpr std::array<const char*, 8> names { "orange", "yellow", "green", "blue", "red",
        "pink", "white", "black" };
};
template<> struct EnumInfo<DifficultyBand> {
    static constexpr const char* typeName = "DifficultyBand";
    static constexpr std::array<const char*, 5> names { "veryEasy", "easy", "medium", "hard",
        "veryHard" };
};

struct BibColours {
    // The colour of that exact (case-sensitive) name; orange for any other.
    static BibColour of(const QString& name);
    // The first colour none of the sides wears; orange when all are worn. A bib that names no
    // colour occupies none.
    static BibColour nextFor(const std::vector<PlanSide>& sides);
    // The opaque display colour as 0xAARRGGBB.
    static int64_t argb(BibColour colour);
};

struct PlanLayoutSides {
    // The layout with the sides of every block of that id replaced; unchanged when none has it.
    static PlanLayout withSides(
        const PlanLayout& layout, const QString& blockId, const std::vector<PlanSide>& sides);
};

// The first side listing the member; none for no member.
std::optional<PlanSide> sideOf(
    const std::vector<PlanSide>& sides, const std::optional<QString>& memberId);

// The caller's random source, used only for shuffling.
using PlanRandom = std::mt19937_64;
// A member's playing-position rank (smaller comes earlier), none without a position.
using MemberRank = std::function<std::optional<int64_t>(const QString& memberId)>;

// Member i goes to side i mod n. n must be at least 1 (ArgumentError).
std::vector<QStringList> dealMembers(const QStringList& members, int n);
// A uniform shuffle of the members dealt into n sides.
std::vector<QStringList> splitRandom(const QStringList& members, int n, PlanRandom& random);
// Ranked members dealt by rank in snake order, then the unranked, shuffled, each to the
// smallest side (the lowest index among equals).
std::vector<QStringList> splitByPosition(
    const QStringList& members, int n, PlanRandom& random, const MemberRank& rank);

// Clamped into 1 to 5.
DifficultyBand difficultyBand(int64_t difficulty);

} // namespace velmora
