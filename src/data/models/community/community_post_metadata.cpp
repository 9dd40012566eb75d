/*
 * Builds, scores and renders the play-less record of a community post. A row is read into a local
 * Fields, which then moves into the shared storage behind m; copyWith repeats that from a copy of
 * the current fields. The JSON, text and hash forms each chain the head, counts and tail helpers
 * in that order.
 */
#include "data/models/community/community_post_metadata.h"

#include "data/models/community/internal/post_parts.h"

#include <limits>

namespace velmora {

using namespace models_internal;

int64_t CommunityPostMetadata::trendingScore() const
{
    // Counts come from backend rows: saturate instead of overflowing on absurd values.
    constexpr int64_t most = std::numeric_limits<int64_t>::max();
    constexpr int64_t least = std::numeric_limits<int64_t>::min();
    const auto add = [](int64_t a, int64_t b) {
        int64_t sum = 0;
        // Two values overflow only when both have the same sign, so the sign of b alone tells
        // which limit to return.
        if (__builtin_add_overflow(a, b, &sum))
            return b > 0 ? most : least;
        return sum;
    };
    int64_t reactions = 0;
    for (const auto& [name, count] : m->reactionCounts)
        reactions = add(reactions, count);
    int64_t tripled = 0;
    if (__builtin_mul_overflow(reactions, int64_t { 3 }, &tripled))
        tripled = reactions > 0 ? most : least;
    // With 100 views and reactions of 2 and 3 this gives 100 + 3 * 5 = 115.
    return add(m->viewCount, tripled);
}

CommunityPostMetadata CommunityPostMetadata::fromDatabase(const Json& row)
{
    expectRecordObject(row, "CommunityPostMetadata");
    Fields f;
    readSharedColumns(row, f);
    return CommunityPostMetadata(std::move(f));
}

CommunityPostMetadata CommunityPostMetadata::copyWith(const Changes& c) const
{
    // A full copy, because *m may be shared with other records that must not see the change.
    Fields f = *m;
    changeShared(f, c);
    return CommunityPostMetadata(std::move(f));
}

Json CommunityPostMetadata::toJson() const
{
    // 7 head keys, 8 counts keys and 6 tail keys make the 21.
    ObjectWriter out(21);
    headJson(out, *m);
    countsJson(out, *m);
    tailJson(out, *m);
    return out.take();
}

std::size_t CommunityPostMetadata::hash() const
{
    return tailHash(countsHash(headHash(hashRecord("CommunityPostMetadata"), *m), *m), *m);
}

QString CommunityPostMetadata::toString() const
{
    TextForm out("CommunityPostMetadata");
    headText(out, *m);
    countsText(out, *m);
    tailText(out, *m);
    return out.text();
}

} // namespace velmora
