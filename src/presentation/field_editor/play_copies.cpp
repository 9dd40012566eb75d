/*
 * Copies play data for editing and finds the branches affected by a change to a frame. The copy
 * functions walk the JSON recursively and differ in how they treat lists, depending on whether a
 * list sits at the top of the play, inside another list or inside a map. The branch search
 * recurses through the fork tree, narrowing the frame limit at each level.
 */
#include "presentation/field_editor/play_copies.h"

#include "domain/timeline/branch_aware_frame_store.h"

namespace velmora {

Json deepCopyStrategy(const Json* play)
{
    Json copy = Json::object();
    // A missing play, or one that is not an object, gives an empty object, so callers can index
    // the result either way.
    if (!play || !play->is_object())
        return copy;
    for (const auto& [key, value] : play->items()) {
        if (value.is_object())
            copy[key] = deepCopyMap(value);
        else if (value.is_array())
            copy[key] = deepCopyList(value);
        else
            copy[key] = value;
    }
    return copy;
}

Json deepCopyList(const Json& list)
{
    Json copy = Json::array();
    for (const Json& element : list) {
        if (element.is_object())
            copy.push_back(deepCopyMap(element));
        else if (element.is_array())
            copy.push_back(deepCopyList(element));
        else
            copy.push_back(element);
    }
    return copy;
}

Json deepCopyMap(const Json& map)
{
    Json copy = Json::object();
    for (const auto& [key, value] : map.items())
        copy[key] = value.is_object() ? deepCopyMap(value) : value;
    return copy;
}

namespace {

void visit(const BranchNodeMap& branches, const BranchAwareFrameStore& store,
    const QString& branchId, int64_t frameNumber, std::vector<QString>& result)
{
    for (const auto& [id, node] : branches) {
        if (node.parentBranchId() != branchId)
            continue;
        // branchPoint points into this list, so the list must outlive its use below.
        const FrameList frames = store.getResolvedFrames(branchId);
        const FrameData* branchPoint = nullptr;
        for (const FrameData& frame : frames) {
            if (frame.id() == node.branchPointFrameId()) {
                branchPoint = &frame;
                break;
            }
        }
        // A fork whose frame is not among the resolved frames is skipped together with its whole
        // subtree.
        if (!branchPoint || branchPoint->frameNumber() < frameNumber)
            continue;
        result.push_back(id);
        // The fork's own frame number becomes the limit one level down: starting from frame 3, a
        // branch forking at 5 is taken, and its children then need a branch point at 5 or later.
        visit(branches, store, id, branchPoint->frameNumber(), result);
    }
}

} // namespace

std::vector<QString> descendantBranches(
    const QString& branchId, int64_t frameNumber, const BranchAwareFrameStore& store)
{
    const BranchNodeMap snapshot = store.branches();
    std::vector<QString> result;
    visit(snapshot, store, branchId, frameNumber, result);
    return result;
}

} // namespace velmora
