/*
 * Turns a reaction into its JSON, hash and text forms, each listing the five fields in declaration
 * order. A field added to Fields enters equality by itself but has to be added to these three by
 * hand.
 */
#include "data/models/community/community_reaction.h"

#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

namespace velmora {

using namespace models_internal;

Json CommunityReaction::toJson() const
{
    // The reaction type is written by name, not by number, so readers of the map don't depend on
    // enumerator values.
    return ObjectWriter(5)
        .add("id", jsonText(m.id))
        .add("postId", jsonText(m.postId))
        .add("userId", jsonText(m.userId))
        .add("reactionType", Json(utf8(enumName(m.reactionType))))
        .add("createdAt", jsonDateTime(m.createdAt))
        .take();
}

std::size_t CommunityReaction::hash() const
{
    return hashRecord("CommunityReaction", m.id, m.postId, m.userId, m.reactionType, m.createdAt);
}

QString CommunityReaction::toString() const
{
    return TextForm("CommunityReaction")
        .field("id", m.id)
        .field("postId", m.postId)
        .field("userId", m.userId)
        .field("reactionType", m.reactionType)
        .field("createdAt", m.createdAt)
        .text();
}

} // namespace velmora
