#pragma once

#include "domain/timeline/branch_node.h"
#include "domain/timeline/frame_data.h"

#include "core/ordered_map.h"
#include "core/state/change_notifier.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace velmora {

using BranchNodeMap = OrderedMap<QString, BranchNode>;

// The keyframes of the open play in a tree of branches rooted at "main". A branch inherits its
// parent's keyframes up to and including its fork keyframe and owns the rest; the store keeps
// only owned keyframes and resolves what a branch shows on demand, cached until the next change.
// At most 100 keyframes per branch unless a caller bypasses the cap (undo, redo, links).
//
// Every change empties the cache and notifies the listeners, except while `isLoadingFrames` is
// set; clearing that flag notifies once. Out-of-range indices are no error: reads give nothing,
// edits change nothing and notify nothing. UI thread only.
class BranchAwareFrameStore : public state::ChangeNotifier {
public:
    static constexpr int maxFramesPerBranch = 100;

    BranchAwareFrameStore();

    // ---- reading (never notifies)
    // The keyframes the branch shows, in order; empty for an unknown branch.
    FrameList getResolvedFrames(const QString& branchId) const;
    std::optional<FrameData> getFrame(const QString& branchId, int index) const;
    int getFrameCount(const QString& branchId) const;
    int currentBranchFrameCount() const { return getFrameCount(m_currentBranchId); }
    const BranchNodeMap& branches() const { return m_branches; }
    std::optional<BranchNode> getBranch(const QString& branchId) const;
    std::vector<FrameData> getOwnedFrames(const QString& branchId) const;
    std::vector<QString> getChildBranches(const QString& branchId) const;
    // The branch owning the keyframe `frameId` as seen from `branchId` (the branch itself when no
    // ancestor owns it).
    QString getFrameOwner(const QString& frameId, const QString& branchId) const;
    // Every branch's owned keyframes, branch after branch.
    std::vector<FrameData> exportAllFrames() const;

    const QString& currentBranchId() const { return m_currentBranchId; }
    int currentFrameIndex() const { return m_currentFrameIndex; }
    bool isLoadingFrames() const { return m_isLoadingFrames; }
    // Clearing the flag announces one change for everything done meanwhile.
    void setLoadingFrames(bool loading);

    // ---- changing
    // Missing arguments keep the current values. False for an unknown branch, an index outside a
    // non-empty branch, or no change.
    bool navigateTo(std::optional<QString> branchId = std::nullopt,
        std::optional<int> frameIndex = std::nullopt);
    // Appends keyframe n (n = shown count): empty, or rolled forward from `basedOn`. Throws the
    // MAX_FRAMES_EXCEEDED BusinessRuleException at 100 shown keyframes unless bypassed.
    FrameData addFrame(const QString& branchId,
        const std::optional<FrameData>& basedOn = std::nullopt, bool bypassLimit = false);
    // Inserts at `insertPosition` a copy of the owned keyframe numbered `sourceFrameNumber` (an
    // empty keyframe when the branch does not own it), shifting later keyframes up.
    FrameData insertDuplicateFrame(const QString& branchId, int64_t sourceFrameNumber,
        int64_t insertPosition, bool bypassLimit = false);
    // Replaces the shown keyframe at `index`: in place when the branch owns it, else as the
    // branch's own copy (copy on write) that takes its place.
    void setFrame(const QString& branchId, int index, const FrameData& frame);
    // The write-through edits: they change the keyframe in the branch that owns it, so every
    // branch inheriting it sees the change. Equal states change nothing.
    void updateObjectStates(const QString& branchId, int index, const ObjectStateMap& states);
    void updateSingleObjectState(
        const QString& branchId, int index, const QString& objectId, const ObjectState& state);
    void setMagnetismLinks(const QString& branchId, int index, const MagnetismLinkMap& links);
    // Clamps to 50..5000 ms and stores through the branch itself (an inherited keyframe gets the
    // branch's own copy). Returns the previous duration, or nothing for an index out of range.
    std::optional<int64_t> setFrameDuration(const QString& branchId, int index, int64_t durationMs);
    // Removes the owned keyframe at `frameIndex` and shifts the later ones down, in the branch and
    // in the branches forking after it. False when the branch does not own that keyframe.
    bool removeFrameAndShift(const QString& branchId, int frameIndex);
    // Forks `parentBranchId` at its keyframe `frameIndex`; the new branch owns one keyframe, a copy
    // of the keyframe after the fork (or of the fork rolled forward). Throws ArgumentError
    // "frameIndex 6 out of bounds for branch main (6 frames)" for an index outside the parent.
    BranchNode registerBranch(const QString& branchId, int frameIndex, const QString& name,
        const QString& parentBranchId);
    // Deletes the branch and its whole subtree; false for "main" and unknown ids.
    bool deleteBranch(const QString& branchId);
    void restoreBranch(const BranchNode& node, const std::vector<FrameData>& frames);
    // Replaces everything: keyframes go to their branch (none: "main"), sorted by number; the
    // root node is added when missing. The current branch and index stay.
    void loadFromStrategy(const std::vector<FrameData>& frames, const BranchNodeMap& nodes);
    // Back to one empty "main", current keyframe 0.
    void clear();

    void dispose() override;

private:
    // How the keyframes of a branch moved, for renumbering the branches below it.
    struct Shift {
        enum class Kind { none, removed, inserted } kind = Kind::none;
        int64_t at = 0;
    };

    void checkFrameCap(const QString& branchId, int count, bool bypassLimit) const;
    std::vector<FrameData>& ownedList(const QString& branchId);
    void writeThrough(
        const QString& branchId, int index, const FrameData& resolved, const FrameData& changed);
    void renumberDescendants(const QString& branchId, Shift shift);
    void renumberOwnedFrames(const QString& branchId, Shift shift);
    void notifyIfNotLoading();
    // Forgets every resolved list but keeps the slots and their fork positions.
    void emptyCache() const;
    // Where the branch's fork keyframe `forkId` stands in its parent's resolved keyframes (-1
    // when absent), looked up at the position found last time before scanning.
    int forkIndex(
        const QString& branchId, const FrameList& parentFrames, const QString& forkId) const;

    // A branch's resolved keyframes, once known, and where its fork stood last.
    struct ResolvedSlot {
        std::optional<FrameList> frames;
        int forkHint = -1;
        // Set while the branch's parents are resolved: a branch met again on its own parent
        // chain (a loop in loaded data) stops the walk there.
        bool resolving = false;
    };

    BranchNodeMap m_branches;
    OrderedMap<QString, std::vector<FrameData>> m_owned;
    mutable std::unordered_map<QString, ResolvedSlot> m_cache;
    QString m_currentBranchId = BranchNode::mainId;
    int m_currentFrameIndex = 0;
    bool m_isLoadingFrames = false;
};

} // namespace velmora
