#include "data/models/community/community_post.h"

#include "data/models/community/internal/post_parts.h"

namespace velmora {

using namespace models_internal;

CommunityPost CommunityPost::copyWith(const Changes& c) const
{
    Fields f = m;
    changeShared(f, c);
    change(f.strategyData, c.strategyData);
    change(f.exerciseMetadata, c.exerciseMetadata);
    change(f.updatedAt, c.updatedAt);
    change(f.deletedAt, c.deletedAt);
    change(f.encodedStrategyData, c.encodedStrategyData);
    return CommunityPost(std::move(f));
}

Json CommunityPost::toJson() const
{
    ObjectWriter out(26);
    headJson(out, m);
    out.add("strategyData", m.strategyData.json())
        .add("exerciseMetadata", m.exerciseMetadata ? m.exerciseMetadata->toJson() : Json());
    countsJson(out, m);
    out.add("updatedAt", jsonOptionalDateTime(m.updatedAt))
        .add("deletedAt", jsonOptionalDateTime(m.deletedAt))
        .add("encodedStrategyData", jsonOptionalText(m.encodedStrategyData));
    tailJson(out, m);
    return out.take();
}

std::size_t CommunityPost::hash() const
{
    std::size_t seed = headHash(hashRecord("CommunityPost"), m);
    seed = mix(seed, hashRecord("", m.strategyData, m.exerciseMetadata));
    seed = countsHash(seed, m);
    seed = mix(seed, hashRecord("", m.updatedAt, m.deletedAt, m.encodedStrategyData));
    return tailHash(seed, m);
}

QString CommunityPost::toString() const
{
    TextForm out("CommunityPost");
    headText(out, m);
    out.field("strategyData", m.strategyData).field("exerciseMetadata", m.exerciseMetadata);
    countsText(out, m);
    out.field("updatedAt", m.updatedAt)
        .field("deletedAt", m.deletedAt)
        .field("encodedStrategyData", m.encodedStrategyData);
    tailText(out, m);
    return out.text();
}

} // namespace velmora
