#pragma once

#include "domain/timeline/branch_node.h"
#include "domain/timeline/frame_data.h"

#include "data/models/video_reference.h"

#include "core/ordered_map.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace velmora {
class BranchAwareFrameStore;
class KeyframeTimeline;
} // namespace velmora

namespace velmora::video_pace {

// The pacing of a branch line by the anchors of the play's reference video: pure functions.

struct ResolvedAnchor {
    int64_t frameIndex = 0;
    int64_t videoMs = 0;
    friend bool operator==(const ResolvedAnchor&, const ResolvedAnchor&) = default;
};

struct PaceWindow {
    int64_t firstFrame = 0;
    int64_t lastFrame = 0;
    int64_t firstVideoMs = 0;
    int64_t lastVideoMs = 0;
    friend bool operator==(const PaceWindow&, const PaceWindow&) = default;
};

// A branch's fork: the index of its fork frame in the parent's resolved frames, -1 for a root.
struct BranchLink {
    QString branchId;
    std::optional<QString> parentBranchId;
    int64_t forkIndex = -1;
    friend bool operator==(const BranchLink&, const BranchLink&) = default;
};

struct PaceView {
    std::vector<FrameData> frames; // re-timed when paced
    std::vector<ResolvedAnchor> anchors;
    std::optional<PaceWindow> window;
    bool paced = false;

    // Whether the arrival at frame `index` (the duration of the frame before it) comes from the
    // video: the view is paced and the frame lies after the window's first frame, up to its last.
    bool pacesArrivalOf(int64_t index) const;
};

using ResolvedFrames = std::function<std::vector<FrameData>(const QString& branchId)>;

// One link per branch, in map order; a child whose fork frame is not in its parent's resolved
// frames gets none.
std::vector<BranchLink> branchLinks(
    const OrderedMap<QString, BranchNode>& branches, const ResolvedFrames& resolvedFrames);

// The links of a frame store's branches, read from its resolved frames.
std::vector<BranchLink> branchLinksOf(const BranchAwareFrameStore& store);

// Ancestor branch id -> the last frame index the branch still shares with it.
OrderedMap<QString, int64_t> ancestorForks(
    const QString& branchId, const std::vector<BranchLink>& links);

// Descendant branch id -> the last frame index of `branchId`'s line the descendant still shares.
OrderedMap<QString, int64_t> descendantForks(
    const QString& branchId, const std::vector<BranchLink>& links);

// The anchors that apply to a branch line, one per frame, strictly increasing in video time.
std::vector<ResolvedAnchor> usableAnchors(const std::vector<FrameData>& frames,
    const VideoReference& reference, const QString& branchId,
    const OrderedMap<QString, int64_t>& forks);

std::optional<PaceWindow> paceWindowOf(const std::vector<ResolvedAnchor>& anchors);

// The frames with the durations between neighbouring anchors shared out by the video gaps.
std::vector<FrameData> pacedFramesFor(
    const std::vector<FrameData>& frames, const std::vector<ResolvedAnchor>& anchors);

// Integer shares of `total` in proportion to the weights (largest remainders first), each at
// least 1 where the total allows.
std::vector<int64_t> proportional(const std::vector<int64_t>& weights, int64_t total);

// The frames of a branch line as the video paces them: unchanged without a reference, anchors,
// pacing or a window. The links are asked for only when the reference has anchors.
PaceView paceViewOf(const std::vector<FrameData>& frames,
    const std::optional<VideoReference>& reference, const QString& branchId,
    const std::function<std::vector<BranchLink>()>& links);

// The pace view of a store's branch (its current one when none is given), from its cached
// resolved frames.
PaceView paceViewOfStore(const BranchAwareFrameStore& store,
    const std::optional<VideoReference>& reference,
    const std::optional<QString>& branchId = std::nullopt);

// The video time the anchors give a play time: interpolated between the first pair of
// neighbouring anchors whose start times enclose it, rounded; none outside the window.
std::optional<int64_t> videoMsAtPlayMs(
    const KeyframeTimeline& timeline, const std::vector<ResolvedAnchor>& anchors, double playMs);
// The play time of a video time, the other way round.
std::optional<double> playMsAtVideoMs(
    const KeyframeTimeline& timeline, const std::vector<ResolvedAnchor>& anchors, int64_t videoMs);

} // namespace velmora::video_pace
