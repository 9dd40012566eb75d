#pragma once

#include "domain/timeline/frame_duration_entry.h"

#include "data/models/history_action.h"
#include "data/models/json_map.h"
#include "data/models/timeline_frame.h"
#include "data/models/video_reference.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// Where the branch stood when a keyframe edit began: its keyframe count and the timeline's
// current keyframe index.
struct FrameCursor {
    int64_t totalFrames = 0;
    int64_t currentFrame = 0;
};

// The anchors of the video reference around a keyframe edit, each only when the edit moved them.
struct FrameAnchorChange {
    std::optional<std::vector<VideoTimestamp>> after {};
    std::optional<std::vector<VideoTimestamp>> before {};
};

struct FrameDeletionDetails {
    QString branchId;
    // Child branch id -> {"oldBranchPointIndex", "oldBranchPointFrameNumber"}; kept as given.
    JsonMap cascadeImpact {};
    FrameAnchorChange anchors {};
};

// The undoable actions of the timeline's keyframe edits, stamped now. The stored frames are deep
// copies: later changes of the live keyframe leave them as they were.
namespace frame_records {

// "Add frame at position <index>"; an absent frame is stored as an empty map.
HistoryAction frameAdd(
    int64_t frameIndex, const std::optional<TimelineFrame>& frame, const FrameCursor& cursor);
HistoryAction frameDuplicate(int64_t sourceIndex, int64_t frameIndex, const TimelineFrame& frame,
    const FrameCursor& cursor, const FrameAnchorChange& anchors);
HistoryAction frameDelete(int64_t frameIndex, const TimelineFrame& frame, const FrameCursor& cursor,
    const FrameDeletionDetails& details);
// "Frame 3 arrives in 1.5 s" for one entry, "4 frames arrive in 2.0 s" for more (the first
// entry's new duration). Entries must not be empty.
HistoryAction frameDurationChange(
    const std::vector<FrameDurationEntry>& entries, const QString& branchId, TempoScope scope);

} // namespace frame_records

} // namespace velmora
