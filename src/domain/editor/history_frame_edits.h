#pragma once

#include "domain/magnetism/magnetism_link.h"

#include "data/models/json_map.h"

#include "core/async/task.h"
#include "core/state/provider.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

// The keyframe operations undo and redo apply through. The frame orchestrator (data layer)
// implements them and puts itself into historyFrameEditsProvider once it is built; without it
// those steps of undo and redo are skipped. UI thread only.
class HistoryFrameEdits {
public:
    virtual ~HistoryFrameEdits() = default;
    virtual Task<void> addFrame(int index) = 0;
    // Failures are reported by the orchestrator itself, never thrown.
    virtual Task<void> removeFrame(int index, bool remapAnchors, bool skipValidation) = 0;
    virtual void applyFrameDurations(
        const std::vector<std::pair<int, int64_t>>& durations, std::optional<QString> branchId)
        = 0;
    // The links of a stored keyframe's "magnetismLinks" as the play's reader decodes them.
    virtual MagnetismLinkMap decodeLinks(const JsonMap& magnetismLinks) const = 0;
};

inline const state::StateProvider<std::shared_ptr<HistoryFrameEdits>> historyFrameEditsProvider {
    state::Lifetime::kept, std::shared_ptr<HistoryFrameEdits> {}
};

} // namespace velmora
