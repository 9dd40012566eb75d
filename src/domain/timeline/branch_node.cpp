/*
 * Builds the root branch and turns a node into its stored JSON, a hash and a readable text. None
 * of these changes the node. A field added to Fields has to be added by hand to the JSON, the hash
 * and the text; equality is defaulted and picks it up by itself.
 */
#include "domain/timeline/branch_node.h"

#include "data/models/internal/hashing.h"
#include "data/models/internal/text_form.h"

#include "core/json.h"

namespace velmora {

BranchNode BranchNode::root()
{
    return BranchNode({ .id = mainId,
        .name = QStringLiteral("Main Timeline"),
        .branchPointFrameId = rootForkId,
        .createdAt = DateTime::now() });
}

Json BranchNode::toJson() const
{
    Json out = Json::object();
    // The member toJson hides the free overloads inside this class, so they are reached through
    // the velmora:: qualifier.
    out["id"] = velmora::toJson(m.id);
    out["name"] = velmora::toJson(m.name);
    out["parentBranchId"] = m.parentBranchId ? velmora::toJson(*m.parentBranchId) : Json();
    out["branchPointFrameId"] = velmora::toJson(m.branchPointFrameId);
    out["color"] = m.color ? Json(*m.color) : Json();
    out["createdAt"] = velmora::toJson(m.createdAt.toIso8601());
    out["isActive"] = m.isActive;
    out["isVisible"] = m.isVisible;
    return out;
}

std::size_t BranchNode::hash() const
{
    return models_internal::hashRecord("BranchNode", m.id, m.name, m.parentBranchId,
        m.branchPointFrameId, m.color, m.createdAt, m.isActive, m.isVisible);
}

QString BranchNode::toString() const
{
    return models_internal::TextForm("BranchNode")
        .field("id", m.id)
        .field("name", m.name)
        .field("parentBranchId", m.parentBranchId)
        .field("branchPointFrameId", m.branchPointFrameId)
        .field("color", models_internal::argbText(m.color))
        .field("createdAt", m.createdAt)
        .field("isActive", m.isActive)
        .field("isVisible", m.isVisible)
        .text();
}

} // namespace velmora
