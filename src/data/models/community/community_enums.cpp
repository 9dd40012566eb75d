/*
 * Gives content and reaction kinds their display names and converts reactions to and from their
 * stored codes, using one table for both directions.
 */
#include "data/models/community/community_enums.h"

#include <algorithm>

namespace velmora {

namespace {

// Box codes in code order.
constexpr std::array<ReactionType, 14> reactionsByCode = {
    ReactionType::brilliant,
    ReactionType::triedIt,
    ReactionType::creative,
    ReactionType::risky,
    ReactionType::gameChanger,
    ReactionType::vulnerable,
    ReactionType::greatDrill,
    ReactionType::usedIt,
    ReactionType::beginnerFriendly,
    ReactionType::tooComplex,
    ReactionType::fun,
    ReactionType::effective,
    ReactionType::love,
    ReactionType::fire,
};

} // namespace

QString displayName(ContentType value)
{
    return value == ContentType::exercise ? QStringLiteral("Exercise") : QStringLiteral("Strategy");
}

QString displayName(ReactionType value)
{
    // Indexed by enumerator value, so it follows the declaration order, not the box codes: "Love"
    // is at 6 here, while its code is 12.
    static const std::array<const char*, 14> names = { "Brilliant", "Tried it", "Creative", "Risky",
        "Game-changer", "Vulnerable", "Love", "Fire", "Great drill", "Used it", "Beginner-friendly",
        "Too complex", "Fun", "Effective" };
    return QString::fromLatin1(names[static_cast<std::size_t>(value)]);
}

int reactionTypeBoxCode(ReactionType value)
{
    // The position in the table is the code. A new kind has to be appended there; left out, it
    // would get 14 and read back as brilliant.
    const auto it = std::find(reactionsByCode.begin(), reactionsByCode.end(), value);
    return static_cast<int>(it - reactionsByCode.begin());
}

ReactionType reactionTypeFromBoxCode(int code)
{
    if (code < 0 || code >= static_cast<int>(reactionsByCode.size()))
        return ReactionType::brilliant;
    return reactionsByCode[static_cast<std::size_t>(code)];
}

} // namespace velmora
