#pragma once

#include "data/models/enum_names.h"

#include <QString>

#include <array>
#include <cstdint>

namespace velmora {

// What a community post contains.
enum class ContentType { strategy, exercise };

// The moderation outcome of a post.
enum class ModerationState { visible, hidden, removed };

// The order of the community feed.
enum class CommunityFeedSort { recent, trending };

// The kinds of reaction; the names are also the keys of a post's reaction counts. The box
// codes differ from these positions (reactionTypeBoxCode).
enum class ReactionType {
    brilliant,
    triedIt,
    creative,
    risky,
    gameChanger,
    vulnerable,
    love,
    fire,
    greatDrill,
    usedIt,
    beginnerFriendly,
    tooComplex,
    fun,
    effective,
};

template<> struct EnumInfo<ContentType> {
    static constexpr const char* typeName = "ContentType";
    static constexpr std::array<const char*, 2> names = { "strategy", "exercise" };
};

template<> struct EnumInfo<ModerationState> {
    static constexpr const char* typeName = "ModerationState";
    static constexpr std::array<const char*, 3> names = { "visible", "hidden", "removed" };
};

template<> struct EnumInfo<CommunityFeedSort> {
    static constexpr const char* typeName = "CommunityFeedSort";
    static constexpr std::array<const char*, 2> names = { "recent", "trending" };
};

template<> struct EnumInfo<ReactionType> {
    static constexpr const char* typeName = "ReactionType";
    static constexpr std::array<const char*, 14> names = { "brilliant", "triedIt", "creative",
        "risky", "gameChanger", "vulnerable", "love", "fire", "greatDrill", "usedIt",
        "beginnerFriendly", "tooComplex", "fun", "effective" };
};

QString displayName(ContentType value);
QString displayName(ReactionType value);

// The stored byte of a reaction kind, and the kind of a stored byte (brilliant for a byte that
// is no code). Stored files depend on this table, which is not the declaration order.
int reactionTypeBoxCode(ReactionType value);
ReactionType reactionTypeFromBoxCode(int code);

} // namespace velmora
