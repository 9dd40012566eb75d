#include "data/models/community/community_post_metadata.h"

#include "data/models/community/internal/post_parts.h"

namespace velmora {

using namespace models_internal;

int64_t CommunityPostMetadata::trendingScore() const
{
    int64_t reactions = 0;
    for (const auto& [name, count] : m.reactionCounts)
        reactions += count;
    return m.viewCount + 3 * reactions;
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
    Fields f = m;
    changeShared(f, c);
    return CommunityPostMetadata(std::move(f));
}

Json CommunityPostMetadata::toJson() const
{
    ObjectWriter out(21);
    headJson(out, m);
    countsJson(out, m);
    tailJson(out, m);
    return out.take();
}

std::size_t CommunityPostMetadata::hash() const
{
    return tailHash(countsHash(headHash(hashRecord("CommunityPostMetadata"), m), m), m);
}

QString CommunityPostMetadata::toString() const
{
    TextForm out("CommunityPostMetadata");
    headText(out, m);
    countsText(out, m);
    tailText(out, m);
    return out.text();
}

} // namespace velmora
