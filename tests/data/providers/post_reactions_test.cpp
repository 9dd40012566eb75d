/*
 * Checks the counts and the user's own reaction after a fire toggle, computed from a given state
 * alone.
 */
#include "data/providers/community/post_detail_providers.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(PostReactionsToggle, OptimisticCountsOfTheUsersFire)
{
    struct Case {
        ReactionCounts counts;
        std::optional<ReactionType> reaction;
        ReactionCounts expected;
        std::optional<ReactionType> expectedReaction;
    };
    // An existing fire is taken back, and a count that reaches zero loses its entry. Another
    // reaction is swapped for fire: love 4 and fire 2 become love 3 and fire 3. With fire set but
    // no counts, nothing goes below zero.
    const Case cases[] = {
        { { { "fire", 3 } }, ReactionType::fire, { { "fire", 2 } }, std::nullopt },
        { { { "fire", 1 } }, ReactionType::fire, {}, std::nullopt },
        { {}, ReactionType::fire, {}, std::nullopt },
        { { { "love", 1 } }, ReactionType::love, { { "fire", 1 } }, ReactionType::fire },
        { { { "love", 4 }, { "fire", 2 } }, ReactionType::love, { { "love", 3 }, { "fire", 3 } },
            ReactionType::fire },
        { {}, std::nullopt, { { "fire", 1 } }, ReactionType::fire },
    };
    for (const Case& c : cases) {
        const PostReactionsState next
            = PostReactions::toggled({ .counts = c.counts, .userReaction = c.reaction });
        EXPECT_EQ(next.counts, c.expected);
        EXPECT_EQ(next.userReaction, c.expectedReaction);
    }
}

} // namespace
} // namespace velmora
