/*
 * Copies, writes and reads one branch of a timeline, and passes whole branch maps to the shared
 * record-map helpers. toJson and fromJson use the same keys and must change together. Reading is
 * strict about id, name, branch point and creation time, and fills in or leaves empty the rest
 * when it is missing.
 */
#include "data/models/timeline_branch.h"

#include "data/models/internal/change.h"
#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

namespace velmora {

using namespace models_internal;

// Works on a copy, so this branch stays as it is. A new id is not carried over to other branches
// that name the old one in parentBranchId.
TimelineBranch TimelineBranch::copyWith(const Changes& c) const
{
    Fields f = m;
    change(f.id, c.id);
    change(f.name, c.name);
    change(f.parentBranchId, c.parentBranchId);
    change(f.branchPoint, c.branchPoint);
    change(f.frameIndices, c.frameIndices);
    change(f.color, c.color);
    change(f.createdAt, c.createdAt);
    change(f.isActive, c.isActive);
    change(f.isVisible, c.isVisible);
    return TimelineBranch(std::move(f));
}

Json TimelineBranch::toJson() const
{
    // Starts as an explicit array because a default Json is null: a branch without frames is
    // written as [], not null.
    Json indices = Json::array();
    for (int64_t index : m.frameIndices)
        indices.push_back(index);
    return ObjectWriter(9)
        .add("id", jsonText(m.id))
        .add("name", jsonText(m.name))
        .add("parentBranchId", jsonOptionalText(m.parentBranchId))
        .add("branchPoint", m.branchPoint)
        .add("frameIndices", std::move(indices))
        .add("color", jsonOptionalArgb(m.color))
        .add("createdAt", jsonDateTime(m.createdAt))
        .add("isActive", m.isActive)
        .add("isVisible", m.isVisible)
        .take();
}

TimelineBranch TimelineBranch::fromJson(const Json& json)
{
    expectRecordObject(json, "TimelineBranch");
    Fields f;
    f.id = requiredString(json, "id");
    f.name = requiredString(json, "name");
    f.parentBranchId = readOptionalString(json, "parentBranchId");
    f.branchPoint = requiredInt(json, "branchPoint");
    // Without this member the list stays empty. Otherwise the indices are taken in file order,
    // with no sorting and no removal of duplicates: [4, 2, 4] is kept as it stands.
    if (const Json* indices = presentMember(json, "frameIndices"))
        for (const Json& index : expectArray(*indices, "frameIndices"))
            f.frameIndices.push_back(readInt(index, "frameIndices"));
    f.color = optionalIntegerArgb(json, "color");
    f.createdAt = requiredDateTime(json, "createdAt");
    // A record without these flags counts as active and visible. toJson always writes both, so a
    // stored false is not lost to the default.
    f.isActive = boolOr(json, "isActive", true);
    f.isVisible = boolOr(json, "isVisible", true);
    return TimelineBranch(std::move(f));
}

std::size_t TimelineBranch::hash() const
{
    return hashRecord("TimelineBranch", m.id, m.name, m.parentBranchId, m.branchPoint,
        m.frameIndices, m.color, m.createdAt, m.isActive, m.isVisible);
}

QString TimelineBranch::toString() const
{
    return TextForm("TimelineBranch")
        .field("id", m.id)
        .field("name", m.name)
        .field("parentBranchId", m.parentBranchId)
        .field("branchPoint", m.branchPoint)
        .field("frameIndices", m.frameIndices)
        .field("color", argbText(m.color))
        .field("createdAt", m.createdAt)
        .field("isActive", m.isActive)
        .field("isVisible", m.isVisible)
        .text();
}

Json TimelineBranchMapConverter::toJson(const TimelineBranchMap& branches)
{
    return writeRecordMap(branches);
}

// Counterpart of the writer above; the two helpers have to agree on the form of the map, so
// replace them only as a pair.
TimelineBranchMap TimelineBranchMapConverter::fromJson(const Json& json)
{
    return readRecordMap<TimelineBranch>(json, "branches");
}

} // namespace velmora
